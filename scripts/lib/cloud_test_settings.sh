# Sourced by scripts/test and scripts/run with the Windows build folder: the
# build settings that point the program at the local cloud server of
# tests/cloud_server on 127.0.0.1, with its test keys (not secret: they exist
# only in that server's scenario file).
# The port is the caller's TONFEL_CLOUD_TEST_PORT when one is given, else the
# build folder's own (lib/cloud_port.py): kept across re-configures and held
# by no other build on this machine, so side-by-side checkouts never meet
# each other's test server.
_tonfel_here="$(dirname "${BASH_SOURCE[0]}")"
TONFEL_CLOUD_TEST_PORT="$(python3 "$_tonfel_here/cloud_port.py" "$1" ${TONFEL_CLOUD_TEST_PORT:+--port "$TONFEL_CLOUD_TEST_PORT"})"
_tonfel_keys="$(python3 - "$_tonfel_here/../../tests/cloud_server/scenarios.json" <<'PY'
import json, sys
keys = json.load(open(sys.argv[1]))["keys"]
print(keys["sign_key"], keys["cipher_key"])
PY
)"
TONFEL_CLOUD_TEST_FLAGS=(
  "-DTONFEL_CLOUD_BASE_URL=http://127.0.0.1:${TONFEL_CLOUD_TEST_PORT}"
  "-DTONFEL_CLOUD_SIGN_KEY=${_tonfel_keys% *}"
  "-DTONFEL_CLOUD_CIPHER_KEY=${_tonfel_keys#* }"
)
