// guess: a number-guessing game with a hot-key menu. The menu is the display
// file GUESS of the caller's language (GUESS.ORV here); a key of it cuts the
// menu short. The best round (fewest tries) is kept in GUESS.TXT, saved
// however the session ends.
#include <orvane/door.h>

#include <fstream>
#include <random>
#include <string>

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
        door.PrintLn("@X0BBest round: {}@X07", best ? std::to_string(best) + " tries" : "none yet");
        continue;
      }
      const int secret = std::uniform_int_distribution<>(1, 100)(dice);
      for (int tries = 1;; ++tries) {
        door.Print("@X0EGuess {} (1-100):@X07 ", tries);
        const std::string typed = door.InputLine(3, {.filter = orv::InputOptions::Filter::Digits});
        const int guess = typed.empty() ? 0 : std::stoi(typed);
        if (guess == secret) {
          door.PrintLn("@X0ARight, {}, in {} tries!@X07", door.Caller().name, tries);
          if (best == 0 || tries < best) best = tries;
          door.PressAnyKey();  // the menu clears the screen: let the result be read first
          break;
        }
        door.PrintLn("{}", guess < secret ? "Higher." : "Lower.");
      }
    }
    save();
    door.PrintLn("Bye, {}.", door.Caller().name);
  });
}
