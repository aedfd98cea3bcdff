# Sourced by scripts/test and scripts/run: the build settings that point the
# program at the local cloud server of tests/cloud_server on 127.0.0.1, with
# its test keys (not secret: they exist only in that server's scenario file).
# The port is the caller's TONFEL_CLOUD_TEST_PORT when that is free, else a
# free one (the build then names that one).
_tonfel_here="$(dirname "${BASH_SOURCE[0]}")"
TONFEL_CLOUD_TEST_PORT="$(python3 - "${TONFEL_CLOUD_TEST_PORT:-47651}" <<'PY'
import socket, sys
def free(port):
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
            return s.getsockname()[1]
        except OSError:
            return None
print(free(int(sys.argv[1])) or free(0))
PY
)"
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
