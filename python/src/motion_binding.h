// The ground-motion functions of tresk._tresk: response spectra and RotD over numpy arrays.
#pragma once

#include <pybind11/pybind11.h>

// Defines _tresk.spectrum and _tresk.rotd on the module.
void bind_motion(pybind11::module_& m);
