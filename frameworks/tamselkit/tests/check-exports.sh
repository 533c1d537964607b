#!/usr/bin/env bash
# The library's defined dynamic symbols are its public names alone: the
# tamselkit namespace (with its classes' type information and virtual tables)
# and the two version symbols; and it carries its versioned name.
# Usage: check-exports.sh <libtamselkit.so>
set -euo pipefail
library="$1"

soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
if [ "$soname" != "libtamselkit.so.1" ]; then
  echo "SONAME is '$soname', not libtamselkit.so.1"
  exit 1
fi

# (Read by the last field: an imported indirect function prints its type in three words.)
defined="$(readelf --dyn-syms --wide "$library" | awk 'NR > 3 && $0 !~ / UND( |$)/ { print $NF }' | c++filt | sort -u)"
public='^(tamselkit::|typeinfo for tamselkit::|typeinfo name for tamselkit::|vtable for tamselkit::|TamselKitVersionNumber$|TamselKitVersionString$)'
others="$(grep -Ev "$public" <<<"$defined" || true)"
if [ -n "$others" ]; then
  echo "exported beyond the public names:"
  echo "$others"
  exit 1
fi
for name in TamselKitVersionNumber TamselKitVersionString 'tamselkit::TMKDevice::serialNumber' \
  'tamselkit::Tamsel::setLogger' 'tamselkit::TMKKeychain::safeSavePassword' 'typeinfo for tamselkit::TMKLogger'; do
  if ! grep -qF "$name" <<<"$defined"; then
    echo "not exported: $name"
    exit 1
  fi
done
echo "exports: $(wc -l <<<"$defined") public names"
