#pragma once
// The vehicle index saved as "CarID": the three base vehicles; 3 and above are the garage
// extras, which have no name of their own here.
#include <cstdint>

enum class VehicleType : int32_t { Car = 0, Bus = 1, Truck = 2 };
