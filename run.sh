#!/usr/bin/env bash
# Installs what is missing, builds, starts Tracto ("./run.sh instalo" starts Instalo).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
build_project build
case "${1:-tracto}" in
  instalo) shift || true; exec build/apps/instalo/Instalo "$@" ;;
  tracto) shift || true; exec build/apps/tracto/Tracto "$@" ;;
  *) exec build/apps/tracto/Tracto "$@" ;;
esac
