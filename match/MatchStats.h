#pragma once
#include <string>
#include <vector>

class Controller;

// What happened in the current match, for the match runner and the result line: eliminations
// in order, and what the human did. Game rules report here; nothing reads it during play.
class MatchStats {
 public:
  struct Elimination {
    double t = 0;
    std::string victim;
    std::string by;    // empty: nobody (a fall, the statue's own shot counts as "Bullet" by null)
    std::string with;  // "Regular", "Ice", "Stinger", "Bullet" or empty
  };

  static MatchStats& Current();
  static void Reset();

  // `with` names the weapon; the victim's last attacker is taken from its Controller.
  static void RecordElimination(const Controller& victim);
  static void RecordDamage(const Controller* by, float amount);
  static void RecordThrow(const Controller& by);
  static void RecordPickup(const Controller& by);
  // A bot has stood still for `seconds` of play without taking a decision, `outsideView` of them
  // outside every statue's cone; the longest stretches are kept.
  static void RecordBotStand(double seconds, double outsideView);

  std::vector<Elimination> eliminations;
  double damageDealt = 0;  // by the human
  int bombsThrown = 0;     // by the human
  int bombsPicked = 0;     // by the human
  double longestBotStand = 0;             // seconds, any bot, anywhere
  double longestBotStandOutsideView = 0;  // seconds of such a stretch spent outside statue cones
};
