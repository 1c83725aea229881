#!/usr/bin/env bash
# Regenerates onvif/generated/ (the gSOAP client bindings for the device and media
# services, WS-Discovery 2005/04 and the WS-Security header) from a folder of service
# descriptions. Runs offline; the descriptions are read from a scratch copy.
#   tools/gen-onvif.sh /path/to/onvif-wsdl
set -euo pipefail

SRC=${1:?usage: tools/gen-onvif.sh <folder with wsdl/ and oasis/>}
SRC=$(cd "$SRC" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/onvif/generated"
GSOAP_SHARE=/usr/share/gsoap

for f in wsdl/ver10/device/wsdl/devicemgmt.wsdl wsdl/ver10/media/wsdl/media.wsdl \
         wsdl/ver10/schema/onvif.xsd oasis/b-2.xsd; do
  [ -f "$SRC/$f" ] || { echo "missing $SRC/$f" >&2; exit 1; }
done
command -v wsdl2h >/dev/null && command -v soapcpp2 >/dev/null \
  || { echo "wsdl2h/soapcpp2 not found (Debian package gsoap)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/import"
cp -r "$SRC/wsdl" "$SRC/oasis" "$WORK/"
chmod -R u+w "$WORK"

# wsdl2h would try to download the absolute b-2.xsd location; use the local copy.
sed -i 's#schemaLocation="http://docs.oasis-open.org/wsn/b-2.xsd"#schemaLocation="../../../oasis/b-2.xsd"#' \
    "$WORK/wsdl/ver10/schema/onvif.xsd"

# wsa5.h and wsa.h both declare the SOAP_ENV__Fault operation; drop it from wsa5.h.
sed '/^\/\/gsoap SOAP_ENV service method-action: Fault/,/^);/d' \
    "$GSOAP_SHARE/import/wsa5.h" > "$WORK/import/wsa5.h"

cp "$GSOAP_SHARE/WS/typemap.dat" "$WORK/typemap.dat"
cat >> "$WORK/typemap.dat" <<'TYPEMAP'
[
#import "wsse.h"
#import "wsdd10.h"
//gsoap dn schema namespace: http://www.onvif.org/ver10/network/wsdl
typedef char *dn__NetworkVideoTransmitter;
]
TYPEMAP

cd "$WORK"
# Device and media only: the client uses nothing of PTZ or imaging.
wsdl2h -P -x -O4 -t typemap.dat -o onvif.h \
    wsdl/ver10/device/wsdl/devicemgmt.wsdl wsdl/ver10/media/wsdl/media.wsdl
# -f splits soapC.cpp so that the build compiles the pieces in parallel.
soapcpp2 -C -x -L -f100 -Iimport:$GSOAP_SHARE/import:$GSOAP_SHARE onvif.h

rm -rf "$OUT"
mkdir -p "$OUT"
cp soapStub.h soapH.h soapC_*.cpp soapClient.cpp "$OUT/"
# The build lists the generated files explicitly; their number follows -f above.
{
  echo "# Written by tools/gen-onvif.sh with the bindings: the files it generated."
  echo "set(ONVIF_GENERATED_SRC"
  (cd "$OUT" && ls soapC_*.cpp soapClient.cpp soapH.h soapStub.h | LC_ALL=C sort) |
    sed 's|^|  ${CMAKE_CURRENT_LIST_DIR}/|'
  echo ")"
} > "$OUT/sources.cmake"
echo "generated into $OUT:"
ls "$OUT"
