#!/usr/bin/python3
"""Signs a Windows program file in place with Authenticode (osslsigncode), with the certificate
the environment names: ZELTA_SIGN_PFX, the path of a PKCS#12 file, and ZELTA_SIGN_PASSWORD, its
password. dist.py calls it for the program; makensis calls it for the uninstaller it writes and
for the installer (!uninstfinalize and !finalize in installer.nsi).

Run as a program: sign.py FILE, status 0 when signed, non-zero otherwise."""

import os
import subprocess
import sys

APP = "ЗЕЛТА Воронеж"


def certificate():
    """The PKCS#12 file to sign with, or None when none is given."""
    pfx = os.environ.get("ZELTA_SIGN_PFX", "")
    if not pfx:
        return None
    if not os.path.isfile(pfx):
        raise SystemExit("ZELTA_SIGN_PFX names %s, which is not a file" % pfx)
    # makensis runs its signing commands in a folder of its own.
    return os.path.abspath(pfx)


def sign(path, pfx, when=None, url=None):
    """Signs path in place; when (Unix time) fixes the signing time, so the same file and
    certificate give the same bytes. The password goes through a pipe, never on a command line."""
    signed = path + ".signed"
    argv = ["osslsigncode", "sign", "-pkcs12", pfx, "-readpass", "-", "-h", "sha256", "-n", APP]
    if url:
        argv += ["-i", url]
    if when is not None:
        argv += ["-time", str(when)]
    if os.path.exists(signed):
        os.remove(signed)
    out = subprocess.run(argv + ["-in", path, "-out", signed], input=os.environ.get("ZELTA_SIGN_PASSWORD", ""),
                         capture_output=True, text=True)
    if out.returncode != 0:
        if os.path.exists(signed):
            os.remove(signed)
        raise SystemExit("signing %s failed:\n%s%s" % (path, out.stdout, out.stderr))
    os.replace(signed, path)


def main(argv):
    if len(argv) != 2:
        raise SystemExit("usage: sign.py FILE")
    pfx = certificate()
    if pfx is None:
        raise SystemExit("sign.py: no certificate given (ZELTA_SIGN_PFX is not set)")
    when = os.environ.get("SOURCE_DATE_EPOCH")
    sign(argv[1], pfx, int(when) if when else None, os.environ.get("ZELTA_SIGN_URL") or None)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
