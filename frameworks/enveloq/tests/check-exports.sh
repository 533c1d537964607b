#!/usr/bin/env bash
# The library's defined dynamic symbols are its public names alone: the
# enveloq namespace (with its classes' type information and virtual tables)
# and the two version symbols; and it carries its versioned name.
# Usage: check-exports.sh <libenveloq.so>
set -euo pipefail
library="$1"

soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
if [ "$soname" != "libenveloq.so.1" ]; then
  echo "SONAME is '$soname', not libenveloq.so.1"
  exit 1
fi

# (Read by the last field: an imported indirect function prints its type in three words.)
defined="$(readelf --dyn-syms --wide "$library" | awk 'NR > 3 && $0 !~ / UND( |$)/ { print $NF }' | c++filt | sort -u)"
public='^(enveloq::|typeinfo for enveloq::|typeinfo name for enveloq::|vtable for enveloq::|EnveloqVersionNumber$|EnveloqVersionString$)'
others="$(grep -Ev "$public" <<<"$defined" || true)"
if [ -n "$others" ]; then
  echo "exported beyond the public names:"
  echo "$others"
  exit 1
fi
internal="$(grep -E 'enveloq::detail::' <<<"$defined" || true)"
if [ -n "$internal" ]; then
  echo "exported parts behind the interface:"
  echo "$internal"
  exit 1
fi
for name in EnveloqVersionNumber EnveloqVersionString 'enveloq::WebKitWrapper::configurePreferences' \
  'enveloq::AccessSwitchWrapper::isScreenReaderRunning' 'enveloq::SecurityWrapper::isCA' \
  'enveloq::SysreportManager::startSysreport' 'enveloq::SysreportManager::cancelActiveSysreport' \
  'typeinfo for enveloq::SysreportError' 'vtable for enveloq::SysreportManager'; do
  if ! grep -qF "$name" <<<"$defined"; then
    echo "not exported: $name"
    exit 1
  fi
done
echo "exports: $(wc -l <<<"$defined") public names"
