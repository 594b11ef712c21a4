#!/usr/bin/env bash
# Runs the sample CI job of a release archive (examples/ci/github-actions.yml) as a CI machine would, once for each
# value of its matrix, in an author's checkout that holds the archive's examples/ and the
# release archive itself:
#   - every `run:` step as written, in the checkout, with the job's environment;
#   - `sudo dpkg --add-architecture`, `sudo apt-get update` and `sudo apt-get install` go to
#     stand-ins that touch no package source: each architecture must be one of dpkg's here, and
#     each package named must be installed here (scripts/install-deps.sh), so a misspelt or
#     missing package fails the job;
#   - `actions/checkout` is the checkout made here; `actions/upload-artifact` must find a file
#     for each path it names; `github/codeql-action/upload-sarif` must find its `sarif_file`,
#     a SARIF 2.1.0 log whose artifacts are named relative to the checkout (`uriBaseId`
#     SRCROOT, the checkout's URI in `originalUriBaseIds`) and are files of the checkout.
# Then each width's installation log must show Zelk of the project's version and width at
# start-up, and the example's actions writing what they compute.
#   bash tests/examples/ci-job.sh dist/zelk-VERSION.zip
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: ci-job.sh zelk-VERSION.zip" >&2; exit 2; }
archive="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/zelk-ci-job.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
version="$(sed -n 's/^project(Zelk VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

# The stand-ins: sudo runs its command with them first on PATH.
bash "$root/tests/support/package-stand-ins.sh" "$work/bin" ci-job

# The job as the archive ships it, beside the script it runs.
unzip -q "$archive" -d "$work/unpacked"
examples="$work/unpacked/zelk-$version/examples"
[ -f "$examples/ci/github-actions.yml" ] || { echo "ci-job: the archive has no examples/ci/github-actions.yml of zelk-$version" >&2; exit 1; }

# The job as lines of "kind<TAB>value": env NAME=VALUE, run SCRIPT (escaped), uses ACTION, path P;
# one "job MATRIX-VALUE" line begins each run of the matrix.
# A Python that reads YAML: the one on PATH, or the system's (python3-yaml).
python=python3
python3 -c 'import yaml' 2>/dev/null || python=/usr/bin/python3
"$python" - "$examples/ci/github-actions.yml" >"$work/job.txt" <<'EOF'
import sys, yaml
document = yaml.safe_load(open(sys.argv[1]))
jobs = document["jobs"]
assert len(jobs) == 1, "one job"
job = next(iter(jobs.values()))
matrix = job.get("strategy", {}).get("matrix", {})
assert list(matrix) in ([], ["arch"]), "a matrix over arch only"
for arch in matrix.get("arch", [None]):
    def expand(text):
        text = str(text)
        if arch is not None:
            text = text.replace("${{ matrix.arch }}", arch)
        assert "${{" not in text, "an expression this runner does not know: " + text
        return text
    print("job\t%s" % arch)
    for name, value in job.get("env", {}).items():
        print("env\t%s=%s" % (name, expand(value)))
    for step in job["steps"]:
        if "run" in step:
            print("run\t%s" % expand(step["run"]).encode("unicode_escape").decode())
        elif "uses" in step:
            print("uses\t%s" % step["uses"])
            for path in expand(step.get("with", {}).get("path", "")).split():
                print("path\t%s" % path)
            if step["uses"].startswith("github/codeql-action/upload-sarif@"):
                print("sarif\t%s" % expand(step.get("with", {}).get("sarif_file", "")))
EOF

jobs=0
run_job() {
  local arch="$1" checkout="$work/checkout-$arch"
  mkdir -p "$checkout"
  # The author's checkout: the example package with its CI folder, as the archive ships them.
  cp -r "$examples" "$checkout/"
  cp "$archive" "$checkout/zelk-$version.zip"
  jobs=$((jobs + 1))
  echo "== sample CI job ($arch)"
}

arch=""
declare -a env_lines=()
while IFS=$'\t' read -r kind value; do
  case "$kind" in
    job) arch="$value"; env_lines=(); run_job "$arch" ;;
    env) env_lines+=("$value") ;;
    run)
      script="$(printf '%b' "$value")"
      if ! (cd "$work/checkout-$arch" && env "${env_lines[@]}" PATH="$work/bin:$PATH" \
              bash -eo pipefail -c "$script") >>"$work/job-$arch.log" 2>&1; then
        tail -20 "$work/job-$arch.log" >&2
        fail "$arch: the step '${script%%$'\n'*}' failed"
      fi ;;
    uses)
      case "$value" in
        actions/checkout@*|actions/upload-artifact@*|github/codeql-action/upload-sarif@*) ;;
        *) fail "$arch: the job uses $value, which this runner does not know" ;;
      esac ;;
    path)
      compgen -G "$work/checkout-$arch/$value" >/dev/null || fail "$arch: the artifact path $value names no file" ;;
    sarif)
      "$python" "$root/tests/examples/sarif-upload.py" "$work/checkout-$arch" "$value" ||
        fail "$arch: the SARIF file $value is not one that code scanning maps to the checkout" ;;
  esac
done <"$work/job.txt"
[ "$jobs" -gt 0 ] || fail "the job ran no steps"

for arch in x86 x64; do
  log="$work/checkout-$arch/package/install.log"
  [ -d "$work/checkout-$arch" ] || { fail "the job's matrix has no $arch run"; continue; }
  [ -f "$log" ] || { fail "$arch: no installation log"; continue; }
  tr -d '\r' <"$log" >"$work/install-$arch.txt"
  grep -qx "ZelkStartup: Zelk $version ($arch)" "$work/install-$arch.txt" ||
    fail "$arch: the installation did not run Zelk $version ($arch)"
  # The example's actions: FIRST (40) + 2, and the counter doubled.
  grep -qx 'DLL0: property SUM = "42"' "$work/install-$arch.txt" || fail "$arch: DLL0 did not write SUM = 42"
  grep -qx 'DLL2: property COUNTER = "42"' "$work/install-$arch.txt" || fail "$arch: DLL2 did not write COUNTER = 42"
  echo "$arch: $(grep -c '^DLL[0-9]*: result 0$' "$work/install-$arch.txt") actions succeeded"
done

if [ "$failures" -ne 0 ]; then
  echo "sample CI job: $failures failure(s)" >&2
  exit 1
fi
echo "sample CI job: passed ($jobs runs of the matrix)"
