#pragma once

namespace orv {

void LoadNextEvent();
void RunEvent();

}  // namespace orv
