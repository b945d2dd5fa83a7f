"""python -m tresk: the tresk command (see tresk.cli)."""
import sys

from .cli import main

sys.exit(main())
