# Builds the module tresk._tresk through the project's CMake build, so the sources and flags are the programs'.
import os
import re
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))


class cmake_build(build_ext):
    """Configures the project with only the module on and copies the module it builds."""

    def build_extension(self, ext):
        build = os.path.join(here, "build-python")
        configure = [
            "cmake", "-S", here, "-B", build,
            "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DTRESK_PYTHON=ON",
            # The interpreter pip runs under (a venv's too) is the one the module is for.
            "-DPython_EXECUTABLE=" + sys.executable,
        ]
        subprocess.check_call(configure)
        subprocess.check_call(["cmake", "--build", build, "--target", "_tresk", "-j2"])
        made = os.path.join(build, "python", "tresk", os.path.basename(self.get_ext_filename(ext.name)))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        self.copy_file(made, target)


def project_version() -> str:
    """The programs' version, as CMake gives it to them and to the module (tresk.__version__)."""
    with open(os.path.join(here, "CMakeLists.txt")) as f:
        found = re.search(r"project\(tresk VERSION ([0-9.]+)", f.read())
    if found is None:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


setup(version=project_version(), ext_modules=[Extension("tresk._tresk", sources=[])],
      cmdclass={"build_ext": cmake_build})
