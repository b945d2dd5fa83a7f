"""The tresk command, installed by pip (also ``python -m tresk``), so that nothing depends on the
interpreter a script's first line names:

    tresk summary-tree TREE OUT.csv [--jobs N] [--by record] [--units cm] [--layout FILE]
    tresk convert-tree TREE [--programs Tresk1,Tresk2,Tresk3] [--jobs N]
    tresk view FOLDER

Exit status: 0, or 1 when any file or run failed (named on standard error), or 2 when used
wrongly or the tree is missing; ``view`` exits with Treskview's own status.
"""
from __future__ import annotations

import argparse
import os
import sys
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor
from functools import partial
from typing import List, Optional

__all__ = ["main"]


def _parser() -> argparse.ArgumentParser:
    from . import __version__

    p = argparse.ArgumentParser(prog="tresk", description="Strong-motion record files: "
                                "archives summed up and converted, folders drawn.")
    p.add_argument("--version", action="version", version="tresk " + __version__)
    sub = p.add_subparsers(dest="command", required=True, metavar="COMMAND")

    s = sub.add_parser("summary-tree", help="the archive's flatfile as one CSV file",
                       description="The ground-motion summary of every record of every folder "
                       "below TREE that holds a flist.txt, as one CSV file; nothing is written "
                       "into the tree.")
    s.add_argument("tree", metavar="TREE")
    s.add_argument("out", metavar="OUT.csv")
    s.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                   help="folders at once, each in a process of its own (default: the processors)")
    s.add_argument("--by", choices=("component", "record"), default="component")
    s.add_argument("--units", choices=("mm", "cm", "m"), default="mm")
    s.add_argument("--layout", metavar="FILE", help="a TOML header layout (examples/layout.toml)")

    c = sub.add_parser("convert-tree", help="the converters run in every folder of a tree",
                       description="Runs the programs in every folder below TREE that holds a "
                       "flist.txt, in this process, several folders at once.")
    c.add_argument("tree", metavar="TREE")
    c.add_argument("--programs", default="Tresk1,Tresk2,Tresk3",
                   help="comma-separated, in order (default: Tresk1,Tresk2,Tresk3)")
    c.add_argument("--jobs", type=int, default=os.cpu_count() or 1)

    v = sub.add_parser("view", help="Treskview run in a folder")
    v.add_argument("folder", metavar="FOLDER")
    return p


def _folders(tree: str) -> List[str]:
    from .dask import folders_of

    if not os.path.isdir(tree):
        raise FileNotFoundError("{}: no such folder".format(tree))
    return folders_of(tree)


def _summary_tree(args) -> int:
    import pandas as pd

    from . import summary, summary_folder

    folders = _folders(args.tree)
    job = partial(summary_folder, by=args.by, units=args.units, layout=args.layout)
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        frames = list(pool.map(job, folders))
    if frames:
        flatfile = pd.concat(frames, ignore_index=True)
    else:
        flatfile = summary([], by=args.by, units=args.units, layout=args.layout)
        flatfile.insert(0, "folder", [])
    flatfile.to_csv(args.out, index=False)
    failed = flatfile[flatfile["status"] != 0]
    for _, row in failed.iterrows():
        sys.stderr.write("{}/{}: {}\n".format(row["folder"], row["file"], row["problem"]))
    print("{} folders, {} rows, {} failed files: {}".format(
        len(folders), len(flatfile), len(failed), args.out))
    return 1 if len(failed) else 0


def _convert_tree(args) -> int:
    from . import convert
    from ._kinds import _program_of

    programs = [_program_of(p.strip()) for p in args.programs.split(",") if p.strip()]
    folders = _folders(args.tree)
    # Runs release the GIL and each has a context of its own: threads suffice.
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda f: [convert(f, p) for p in programs], folders))
    failed = 0
    for per_folder in results:
        for r in per_folder:
            if r.status != 0:
                failed += 1
                first = r.report.split("\r\n", 1)[0]
                sys.stderr.write("{}: {} status {}: {}\n".format(r.folder, r.program, r.status,
                                                                 first))
    print("{} ran in {} folders; {} failed.".format(", ".join(programs), len(folders), failed))
    return 1 if failed else 0


def _view(args) -> int:
    from . import view

    r = view(args.folder)
    sys.stdout.buffer.write(r.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(r.stderr)
    return r.status


def main(argv: Optional[List[str]] = None) -> int:
    args = _parser().parse_args(argv)
    run = {"summary-tree": _summary_tree, "convert-tree": _convert_tree, "view": _view}
    try:
        return run[args.command](args)
    except (OSError, ValueError) as e:
        sys.stderr.write("tresk {}: {}\n".format(args.command, e))
        return 2
    except KeyboardInterrupt:
        return 130
