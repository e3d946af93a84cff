#pragma once

namespace orv {

// Reads ORVDOOR.<node> (and QTDOOR.<node> when the configuration asks).
void LoadDropFile();

}  // namespace orv
