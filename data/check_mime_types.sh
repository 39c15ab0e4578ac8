#!/usr/bin/env bash
# The shared-mime-info package recognises a sample of each of Tracto's types: installed
# into a sandboxed XDG_DATA_HOME and asked through GIO, which follows the glob weights
# and magic rules as the file managers do.
set -euo pipefail
xml="$1"
for tool in update-mime-database gio; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/common.sh installs it)"; exit 1; }
done
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export XDG_DATA_HOME="$sandbox/data" XDG_CONFIG_HOME="$sandbox/config" HOME="$sandbox"
export XDG_DATA_DIRS=/usr/share
unset XDG_CURRENT_DESKTOP KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID DESKTOP_SESSION
mkdir -p "$XDG_DATA_HOME/mime/packages" "$sandbox/files"
cp "$xml" "$XDG_DATA_HOME/mime/packages/"
update-mime-database "$XDG_DATA_HOME/mime"

f="$sandbox/files"
printf '##TITLE=methane\r\n##JCAMP-DX=4.24\r\n##END=\r\n' > "$f/spectrum.dx"
printf '##TITLE=methane\n##JCAMP-DX=5.01\n##END=\n' > "$f/jcamp-without-extension"
printf '\x00\x4b\x03\x00' > "$f/benzene.spc"; head -c 508 /dev/zero >> "$f/benzene.spc"
printf '\x0a\x0a\xfe\xfe' > "$f/sample.0"; head -c 60 /dev/zero >> "$f/sample.0"
printf 'PEPE' > "$f/transmission.sp"; head -c 200 /dev/zero >> "$f/transmission.sp"
printf 'PEPE' > "$f/perkin-elmer-without-extension"; head -c 200 /dev/zero >> "$f/perkin-elmer-without-extension"
printf '400\r\n500\r\n2 1\r\n1.0\r\n2.0\r\n' > "$f/spectrum.std"
head -c 100 /dev/zero > "$f/object.v98"
head -c 100 /dev/zero > "$f/window.vko"
head -c 100 /dev/zero > "$f/optical.df"
head -c 100 /dev/zero > "$f/old.idf"
head -c 2380 /dev/zero > "$f/plot.2d"
printf 'PK\x03\x04\x14\x00\x00\x00\x08\x00' > "$f/sample.ProcSpec"; head -c 16 /dev/zero >> "$f/sample.ProcSpec"
printf '\x08\x00\x00\x00ps_0.xml' >> "$f/sample.ProcSpec"; head -c 100 /dev/zero >> "$f/sample.ProcSpec"
printf 'Data from x\r\nXAxis mode: Wavelengths\r\n>>>>>Begin Spectral Data<<<<<\r\n400\t1\r\n' > "$f/ocean-without-extension"
head -c 4100 /dev/zero > "$f/camera.spe"
printf 'Andor Technology Multi-Channel File\n65538 1\n' > "$f/raman.sif"
printf 'AVS84\x01' > "$f/sample.Raw8"; head -c 100 /dev/zero >> "$f/sample.Raw8"
printf 'AVS84\x01' > "$f/avantes-without-extension"; head -c 100 /dev/zero >> "$f/avantes-without-extension"
printf 'Wave;Sample\r\n[nm];[counts]\r\n500;1\r\n' > "$f/sample.ttt"
printf '#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n500\t1\n' > "$f/labspec-without-extension"

failed=0
expect() {
  local got
  got=$(gio info -a standard::content-type "$f/$1" 2>&1 | sed -n 's/^ *standard::content-type: //p')
  if [ "$got" = "$2" ]; then
    echo "ok    $1: $got"
  else
    echo "FAIL  $1: $got (expected $2)"
    failed=1
  fi
}
expect spectrum.dx chemical/x-jcamp-dx
expect jcamp-without-extension chemical/x-jcamp-dx
expect benzene.spc application/x-galactic-spc
expect sample.0 application/x-bruker-opus
expect transmission.sp application/x-perkin-elmer-sp
expect perkin-elmer-without-extension application/x-perkin-elmer-sp
expect spectrum.std application/x-vekta-spectrum
expect object.v98 application/x-vekta-configuration
expect window.vko application/x-vekta-configuration
expect optical.df application/x-vekta-dielectric-function
expect old.idf application/x-vekta-dielectric-function
expect plot.2d application/x-vekta-plot-parameters
expect sample.ProcSpec application/x-ocean-optics-procspec
expect ocean-without-extension text/x-ocean-optics-spectrum
expect camera.spe application/x-princeton-spe
expect raman.sif application/x-andor-sif
expect sample.Raw8 application/x-avantes-spectrum
expect avantes-without-extension application/x-avantes-spectrum
expect sample.ttt text/x-avantes-spectrum
expect labspec-without-extension text/x-horiba-labspec
exit $failed
