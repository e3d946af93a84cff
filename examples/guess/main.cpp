// guess: a number-guessing game with a hot-key menu. The menu is the display
// file GUESS of the caller's language (GUESS.ORV here); a key of it cuts the
// menu short. A round is played in a window under the menu (lines for a
// caller without ANSI). The best round (fewest tries) is kept in GUESS.TXT,
// saved however the session ends.
#include <orvane/door.h>

#include <fstream>
#include <random>
#include <string>

using namespace orv::colour;

// One round; answers the tries it took.
int PlayRound(orv::Door& door, int secret) {
  orv::Window w = door.OpenWindow({10, 9, 60, 14}, "A round: 1 to 100");
  const orv::Rect in = w.Inside();
  int row = 0;
  const auto next_line = [&] {  // the window's next row, from its top again once full
    if (!w.IsOpen()) return door.PrintLn();
    if (row == in.height) {
      w.Clear();
      row = 0;
    }
    door.MoveTo(in.column + 1, in.row + row++);
  };
  for (int tries = 1;; ++tries) {
    next_line();
    door.Colour(Yellow, Blue);
    door.Print("Guess {} (1-100): ", tries);
    door.Colour(White, Blue);
    const std::string typed = door.InputLine(3, {.filter = orv::InputOptions::Filter::Digits});
    const int guess = typed.empty() ? 0 : std::stoi(typed);
    if (guess == secret) {
      next_line();
      door.Colour(LightGreen, Blue);
      door.Print("Right, {}, in {} tries!", door.Caller().name, tries);
      next_line();
      door.PressAnyKey();  // the menu clears the screen: let the result be read first
      return tries;
    }
    if (w.IsOpen()) door.MoveTo(in.column + 24, in.row + row - 1);  // beside the guess
    door.Colour(LightCyan, Blue);
    door.Print("{}", guess < secret ? "Higher." : "Lower.");
  }
}

int main(int argc, char** argv) {
  orv::Door door(argc, argv);
  int best = 0;
  std::ifstream("GUESS.TXT") >> best;
  const auto save = [&] { std::ofstream("GUESS.TXT") << best << "\n"; };
  door.OnEnd(save);  // the line dropped, time up, Alt-H: the score stays
  std::mt19937 dice(std::random_device{}());
  return door.Run([&] {
    for (char choice; (choice = door.HotkeyMenu("GUESS", "PBQ")) != 'Q';) {
      door.PrintLn();
      if (choice == 'B') {
        door.Colour(LightCyan, Black);
        door.PrintLn("Best round: {}", best ? std::to_string(best) + " tries" : "none yet");
        door.Colour(LightGrey, Black);
        continue;
      }
      const int tries = PlayRound(door, std::uniform_int_distribution<>(1, 100)(dice));
      if (best == 0 || tries < best) best = tries;
    }
    save();
    door.Colour(LightGrey, Black);
    door.PrintLn("Bye, {}.", door.Caller().name);
  });
}
