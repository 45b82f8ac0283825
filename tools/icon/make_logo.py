#!/usr/bin/env python3
"""Draws the logo of the rating dialog with the icon generator: the mascot's head outline at 64
pixels (assets/logo.png) and at 128 pixels for screens at twice the density (assets/logo@2x.png).

    python3 tools/icon/make_logo.py assets
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402

LOGO_SIZES = ((64, "logo.png"), (128, "logo@2x.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="where logo.png and logo@2x.png go")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    for size, name in LOGO_SIZES:
        with open(os.path.join(args.folder, name), "wb") as f:
            f.write(make_icon.png(size, make_icon.render(size)))


if __name__ == "__main__":
    main()
