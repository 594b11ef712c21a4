#!/usr/bin/env bash
# Writes stand-ins for sudo, dpkg and apt-get into DIR, for a test that runs an author's install
# steps as written (a CI job, a README's commands) without touching a package source: with DIR
# first on PATH, sudo runs its command; `dpkg --add-architecture A` succeeds only when A is one
# of dpkg's foreign architectures here; `apt-get update` does nothing; `apt-get install P ...`
# fails unless every package named is installed here (scripts/install-deps.sh), so a misspelt
# or missing package fails the steps. Anything else of apt-get fails. LABEL starts their messages.
#   bash tests/support/package-stand-ins.sh DIR LABEL
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: package-stand-ins.sh DIR LABEL" >&2; exit 2; }
dir="$1"
label="$2"
mkdir -p "$dir"
cat >"$dir/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
cat >"$dir/dpkg" <<EOF
#!/usr/bin/env bash
if [ "\${1:-}" = --add-architecture ]; then
  /usr/bin/dpkg --print-foreign-architectures | grep -qx "\$2" ||
    { echo "$label: dpkg has no architecture \$2 here" >&2; exit 1; }
  exit 0
fi
exec /usr/bin/dpkg "\$@"
EOF
cat >"$dir/apt-get" <<EOF
#!/usr/bin/env bash
case "\${1:-}" in
  update) exit 0 ;;
  install)
    shift
    missing=0
    for package in "\$@"; do
      case "\$package" in -*) continue ;; esac
      status="\$(dpkg-query -W -f='\${db:Status-Status}' "\$package" 2>/dev/null || true)"
      [ "\$status" = installed ] || { echo "$label: package \$package is not installed here" >&2; missing=1; }
    done
    exit "\$missing" ;;
  *) echo "$label: apt-get \$* is not expected here" >&2; exit 1 ;;
esac
EOF
chmod +x "$dir/sudo" "$dir/dpkg" "$dir/apt-get"
