#!/usr/bin/env bash
# Installs the program folder with zembra.sh's own install step into a fresh
# XDG_DATA_HOME, twice: a new installation, and an older one whose private
# files were left readable to others. Data/ must end 0700, the settings
# document and the service configuration 0600, their content kept.
set -euo pipefail
root="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/data"
# Only the function: the script's commands themselves are not run.
eval "$(sed -n '/^install_program_folder() {$/,/^}$/p' "$root/zembra.sh")"
declare -F install_program_folder >/dev/null || { echo "install_program_folder not found"; exit 1; }

dest="$XDG_DATA_HOME/Korvanti/Zembra"
fail=0
expect_mode() { # expect_mode MODE PATH
  local got
  got="$(stat -c %a "$2")"
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2 has mode $got, expected $1"
    fail=1
  fi
}
check() {
  expect_mode 700 "$dest/Data"
  expect_mode 600 "$dest/Data/Settings.xml"
  expect_mode 600 "$dest/Data/Services.ini"
  expect_mode 644 "$dest/Data/Remarks.xml"
}

(cd "$root" && umask 022 && install_program_folder >/dev/null)
check

chmod 0755 "$dest/Data"
chmod 0644 "$dest/Data/Settings.xml" "$dest/Data/Services.ini"
echo "<Settings>user's own</Settings>" >"$dest/Data/Settings.xml"
(cd "$root" && umask 022 && install_program_folder >/dev/null)
check
if [ "$(cat "$dest/Data/Settings.xml")" != "<Settings>user's own</Settings>" ]; then
  echo "FAIL: the existing settings document was overwritten"
  fail=1
fi
exit "$fail"
