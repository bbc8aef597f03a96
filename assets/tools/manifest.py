#!/usr/bin/env python3
"""Writes the archive's manifest.json: the template names listed in the given templates.txt files
(one name a line, '#' starts a comment)."""
import json
import sys


def main():
    out, lists = sys.argv[1], sys.argv[2:]
    names = []
    for path in lists:
        with open(path, encoding="utf-8") as f:
            for line in f:
                name = line.split("#", 1)[0].strip()
                if name and name not in names:
                    names.append(name)
    with open(out, "w", encoding="utf-8") as f:
        json.dump({"templates": names}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
