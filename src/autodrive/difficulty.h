#pragma once
// How hard a parking task is, read off the solver's plan for it, and how long a careful person
// takes to drive that plan.
//
// The figure grows with what a driver has to do and how exactly: the way driven (in vehicle
// lengths, so a bus and a car on the same layout compare), each change of direction, each
// swing of the wheel from one side to the other, how close the body passes an obstacle, and
// how little room the bay leaves around the vehicle. Roughly 0..100: an open bay straight
// ahead is about 5, an exam-size bay behind a three-point turn 50 and more. It is a figure to
// order levels by, not a measure of anything physical.
#include "autodrive/hybrid_astar.h"
#include "autodrive/parking_problem.h"

namespace autodrive {

struct Difficulty {
  double figure = 0;              // the ordering figure, higher is harder
  double lengthL = 0;             // the plan's length in vehicle lengths
  int reversals = 0;              // changes of direction along it
  int cusps = 0;                  // swings of the wheel across the centre, one lock to the other
  double smallestClearanceM = 0;  // closest the body box passes an obstacle along the plan
  double bayMarginM = 0;          // room the bay leaves: the smaller of its width and length slack
};

// The figure of `path` (a found plan of `planner`, which holds the obstacles) for its problem.
Difficulty difficultyOf(const PlannedPath& path, const HybridAStar& planner, const ParkingProblem& problem);

// A careful person's pace on a plan: at most 8 km/h forwards, 5 km/h backwards, speeding up
// and slowing down gently, 1.5 s stopped at each change of direction, then the hold.
struct CarefulDriver {
  double forwardKmh = 8, reverseKmh = 5;
  double accelMps2 = 0.8;
  double changeSeconds = 1.5;
  double startSeconds = 1.0;      // engine on, belt, moving off
};
double carefulSeconds(const PlannedPath& path, double holdSeconds, const CarefulDriver& d = {});

// The time-challenge limit a person can meet: 1.3 times the careful time, rounded up to 5 s.
int personLimitSeconds(double carefulSeconds);

}  // namespace autodrive
