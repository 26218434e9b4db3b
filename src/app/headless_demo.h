#pragma once
// What the program does without a display: plays the first career level by itself on simulated
// time and prints how the drive goes.
namespace engine {
class Engine;
}

int runHeadlessDemo(engine::Engine& engine, double seconds);
