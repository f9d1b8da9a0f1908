#pragma once
// A description written out in the format loadInterface reads (README.md):
// what it writes loads back to the same description, keys always in the
// same order, so the same description is always the same bytes.

#include <string>

#include "qt_interface.hpp"

namespace telmon::qt_interface {

// The whole description, without "extends": the windows it would extend
// are written in full.
std::string descriptionText(const Interface& description);

}  // namespace telmon::qt_interface
