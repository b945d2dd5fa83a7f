# A short run of the Python entry's mutation fuzzer (bench/python-fuzz runs 10^5 inputs).
import os
import subprocess
import sys
from pathlib import Path

FUZZER = Path(__file__).resolve().parent / "fuzz_entry.py"


def test_damaged_inputs_never_crash_leak_or_raise_anything_but_tresk_error(tmp_path):
    # Its own process: a crash must fail this test, not end the test run.
    done = subprocess.run([sys.executable, str(FUZZER), "3000", "--seed", "7",
                           "--findings", str(tmp_path / "findings")],
                          capture_output=True, text=True, timeout=600, env=dict(os.environ))
    assert done.returncode == 0, done.stdout + done.stderr
    assert "no finding" in done.stdout
