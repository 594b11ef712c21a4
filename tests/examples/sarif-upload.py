#!/usr/bin/env python3
"""What a code-scanning upload takes of a SARIF file, checked for the sample CI job: a SARIF
2.1.0 log of zelk-check whose run gives the checkout's root as SRCROOT, and whose results each
name a file of the checkout, relative to that root.

  sarif-upload.py CHECKOUT SARIF_FILE   (the file relative to the checkout, as the job names it)
"""
import json
import os
import sys
import urllib.parse


def main():
    checkout, name = sys.argv[1], sys.argv[2]
    path = os.path.join(checkout, name)
    if not os.path.isfile(path):
        sys.exit("%s: no such file" % name)
    log = json.load(open(path))
    problems = []
    if log.get("version") != "2.1.0":
        problems.append("version is %r" % log.get("version"))
    run = log["runs"][0]
    if run["tool"]["driver"].get("name") != "zelk-check":
        problems.append("the tool is %r" % run["tool"]["driver"].get("name"))
    root = run.get("originalUriBaseIds", {}).get("SRCROOT", {}).get("uri")
    # The checkout as the job's shell names it, or with its links resolved.
    want = {"file://" + urllib.parse.quote(folder) + "/" for folder in (os.path.abspath(checkout),
                                                                          os.path.realpath(checkout))}
    if root not in want:
        problems.append("SRCROOT is %r, not the checkout's %r" % (root, sorted(want)))
    for result in run["results"]:
        location = result["locations"][0]["physicalLocation"]["artifactLocation"]
        if location.get("uriBaseId") != "SRCROOT":
            problems.append("a %s result names %r, not a file below SRCROOT" % (result["ruleId"], location))
        elif not os.path.isfile(os.path.join(checkout, urllib.parse.unquote(location["uri"]))):
            problems.append("%s is no file of the checkout" % location["uri"])
    for problem in problems:
        print("sarif-upload: " + problem, file=sys.stderr)
    print("%s: %d result(s), named from the checkout" % (name, len(run["results"])))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
