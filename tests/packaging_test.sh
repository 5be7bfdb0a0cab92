#!/usr/bin/env bash
# The desktop install and the Debian package: the package builds; an install
# into a scratch root holds the programs, the desktop entry, the icons and the
# manual pages; the entry validates and points at what was installed; the
# launcher starts the program in the user's data folder; and the package holds
# exactly the files of the install, with its run-time dependencies declared.
#   packaging_test.sh BUILD_DIR CMAKE CPACK VERSION
set -euo pipefail
build=$1
cmake=$2
cpack=$3
version=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in desktop-file-validate dpkg-deb file logrotate systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/package/oscarel_*.deb)
shopt -u nullglob
if [ "${#debs[@]}" -ne 1 ]; then
  echo "FAIL: expected one oscarel_*.deb, cpack made: ${debs[*]:-none}" >&2
  exit 1
fi
deb=${debs[0]}

# The package installs under /usr, so the scratch root does too.
root=$scratch/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$scratch/install.log"

for program in oscarel oscarel-desktop oscarel-log oscarel-meter-sim oscarel-transfer-peer oscarel-trend; do
  if [ ! -f "$root/usr/bin/$program" ] || [ ! -x "$root/usr/bin/$program" ]; then
    fail "usr/bin/$program is not an installed program"
  fi
  page="$root/usr/share/man/man1/$program.1"
  [ -s "$page" ] || fail "no manual page usr/share/man/man1/$program.1"
  # A page of its own names the version it documents; an alias page (.so) does not.
  if [ -s "$page" ] && ! grep -q '^\.so ' "$page"; then
    grep -q "\"Oscarel $version\"" "$page" || fail "usr/share/man/man1/$program.1 does not name version $version"
  fi
done
# The logger's service template starts the installed program on /dev/INSTANCE.
unit=$root/usr/lib/systemd/system/oscarel-log@.service
if [ ! -f "$unit" ]; then
  fail "no service template usr/lib/systemd/system/oscarel-log@.service"
elif ! grep -q '^ExecStart=/usr/bin/oscarel-log --wait .* /dev/%I$' "$unit"; then
  fail "oscarel-log@.service does not start /usr/bin/oscarel-log --wait on /dev/%I: $(grep ExecStart "$unit")"
fi
# The service as a sysadmin meets it: systemd takes the unit, rates its
# exposure 2.0 or lower, and takes a drop-in made as the manual page shows;
# the drop-in of the old advice (a second ExecStart=) it refuses.
units=$scratch/units
mkdir -p "$units/oscarel-log@ttyUSB0.service.d"
# The program where the scratch root has it, since systemd looks for it.
sed "s|/usr/bin/oscarel-log|$root/usr/bin/oscarel-log|" "$unit" >"$units/oscarel-log@.service"
verify() { systemd-analyze verify --man=no "$units/oscarel-log@ttyUSB0.service" 2>&1; }
report=$(verify) || fail "systemd-analyze verify: $report"
[ -z "$report" ] || fail "systemd-analyze verify said: $report"
if ! rating=$(systemd-analyze security --offline=yes --threshold=20 "$units/oscarel-log@.service" 2>&1); then
  fail "systemd-analyze security rates the unit $(grep 'Overall exposure' <<<"$rating")"
fi
printf '[Service]\nExecStart=\nExecStart=%s --wait --quiet -o %%L/oscarel-log/%%i.csv /dev/%%I\n' "$root/usr/bin/oscarel-log" \
  >"$units/oscarel-log@ttyUSB0.service.d/override.conf"
report=$(verify) || fail "systemd-analyze verify with the manual page's drop-in: $report"
printf '[Service]\nEnvironment=OSCAREL_LOG_OPTIONS="--scpi 5025 --metrics 9920"\n' \
  >"$units/oscarel-log@ttyUSB0.service.d/override.conf"
report=$(verify) || fail "systemd-analyze verify with the options drop-in: $report"
printf '[Service]\nExecStart=%s --wait --quiet /dev/%%I\n' "$root/usr/bin/oscarel-log" \
  >"$units/oscarel-log@ttyUSB0.service.d/override.conf"
if report=$(verify) || ! grep -q 'more than one ExecStart' <<<"$report"; then
  fail "systemd-analyze verify took a drop-in with a second ExecStart=: $report"
fi

# logrotate takes the shipped rule on a host without a csv yet, and rotates
# files that have lines while it leaves empty ones.
rule=$root/etc/logrotate.d/oscarel-log
if [ ! -f "$rule" ]; then
  fail "no logrotate rule etc/logrotate.d/oscarel-log"
else
  # -d changes nothing: the real paths of this machine are only read.
  if ! report=$(logrotate -d -s "$scratch/logrotate.state" "$rule" 2>&1) || grep -q '^error' <<<"$report"; then
    fail "logrotate on a host without a csv: $report"
  fi
  mkdir -p "$scratch/log"
  echo "a line" >"$scratch/log/ttyUSB0.csv"
  : >"$scratch/log/ttyUSB1.csv"
  sed "s|/var/log/oscarel-log|$scratch/log|" "$rule" >"$scratch/rotate.conf"
  chmod 0644 "$scratch/rotate.conf"
  report=$(logrotate -f -s "$scratch/logrotate.state" "$scratch/rotate.conf" 2>&1) || fail "logrotate -f: $report"
  [ -f "$scratch/log/ttyUSB0.csv.1" ] || fail "logrotate did not rotate a csv with lines: $(ls "$scratch/log")"
  [ -f "$scratch/log/ttyUSB1.csv" ] && [ ! -e "$scratch/log/ttyUSB1.csv.1" ] ||
    fail "logrotate rotated an empty csv: $(ls "$scratch/log")"
fi

for name in oscarel oscarel-trend; do
  grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$name.svg" 2>/dev/null ||
    fail "no scalable icon usr/share/icons/hicolor/scalable/apps/$name.svg"
  for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$name.png
    if [ ! -f "$icon" ]; then
      fail "no icon ${icon#"$root"/}"
    elif ! file -b "$icon" | grep -q "^PNG image data, $size x $size,"; then
      fail "${icon#"$root"/} is not a $size x $size PNG: $(file -b "$icon")"
    fi
  done
done

# A desktop entry: it validates (hints count too: one says the entry lacks a
# main category for the menu), bears its name, starts an installed program
# and shows an installed icon. Its values are left in `value` for more checks.
check_entry() {
  entry=$root/usr/share/applications/$1.desktop
  value() { sed -n "s/^$1=//p" "$entry"; }
  if [ ! -f "$entry" ]; then
    fail "no desktop entry usr/share/applications/$1.desktop"
    return 1
  fi
  if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
    fail "desktop-file-validate $1.desktop: $report"
  fi
  [ "$(value Name)" = "$2" ] || fail "$1.desktop Name is '$(value Name)'"
  exec_program=$(value Exec)
  exec_program=${exec_program%% *}
  [ -x "$root/usr/bin/$exec_program" ] || fail "$1.desktop Exec '$exec_program' is not an installed program"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$(value Icon).svg" ] ||
    fail "$1.desktop Icon '$(value Icon)' is not an installed icon"
}

check_entry oscarel "Oscarel" || true
# The viewer's entry opens the files it is given, as text or CSV.
if check_entry oscarel-trend "Oscarel Trend"; then
  [ "$(value Exec)" = "oscarel-trend %F" ] || fail "oscarel-trend.desktop Exec is '$(value Exec)'"
  [ "$(value MimeType)" = "text/csv;text/plain;" ] || fail "oscarel-trend.desktop MimeType is '$(value MimeType)'"
fi
# The licence: the copyright file names GPL-3.0-or-later, and --version says so.
grep -q '^License: GPL-3+$' "$root/usr/share/doc/oscarel/copyright" 2>/dev/null ||
  fail "usr/share/doc/oscarel/copyright does not give the licence GPL-3+"
"$root/usr/bin/oscarel-trend" --version | grep -q 'GPL-3.0-or-later' ||
  fail "oscarel-trend --version does not name GPL-3.0-or-later"

# The launcher, beside a stand-in program that reports where it was started;
# started through a link as well, as from a folder on PATH.
fake=$scratch/fake-bin
mkdir -p "$fake" "$scratch/on-path" "$scratch/home"
cp "$root/usr/bin/oscarel-desktop" "$fake/"
printf '#!/bin/sh\npwd\n' >"$fake/oscarel"
chmod +x "$fake/oscarel"
ln -s "$fake/oscarel-desktop" "$scratch/on-path/oscarel-desktop"
while IFS='|' read -r data_home launcher expected; do
  got=$(env HOME="$scratch/home" XDG_DATA_HOME="$data_home" "$launcher" 2>&1) || true
  [ "$got" = "$expected" ] || fail "launcher with XDG_DATA_HOME='$data_home' started in '$got', not '$expected'"
  [ -d "$expected" ] || fail "launcher did not make $expected"
done <<EOF
|$fake/oscarel-desktop|$scratch/home/.local/share/oscarel
$scratch/data|$fake/oscarel-desktop|$scratch/data/oscarel
relative/data|$fake/oscarel-desktop|$scratch/home/.local/share/oscarel
$scratch/linked|$scratch/on-path/oscarel-desktop|$scratch/linked/oscarel
EOF

# The package holds the install's files and nothing else.
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$scratch/installed.txt"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$scratch/packaged.txt"
if ! diff -u "$scratch/installed.txt" "$scratch/packaged.txt" >"$scratch/contents.diff"; then
  cat "$scratch/contents.diff" >&2
  fail "the package's files differ from the install's (- install, + package)"
fi
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print $6 }' >"$scratch/not-executable.txt"
[ ! -s "$scratch/not-executable.txt" ] || fail "not executable in the package: $(cat "$scratch/not-executable.txt")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = oscarel ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = science ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 qt6-qpa-plugins fonts-noto-mono; do
  # A dependency is a comma-separated item whose first word is the name.
  tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qx "$package" || fail "Depends lacks $package: $depends"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): $(wc -l <"$scratch/packaged.txt") files, Depends: $depends"
