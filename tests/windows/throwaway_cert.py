#!/usr/bin/python3
"""Makes a throwaway code-signing certificate for the download checks: a self-signed certificate
(its own CA) with a fresh key, as a PKCS#12 file with a random password.

Writes into FOLDER: signer.pfx, its password in password, and ca.pem, the certificate a
signature is verified against. Nothing of it belongs in the tree: each run makes a new one."""

import os
import secrets
import shutil
import subprocess
import sys


def main(argv):
    if len(argv) != 2:
        raise SystemExit("usage: throwaway_cert.py FOLDER")
    folder = argv[1]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder, mode=0o700)
    key, ca = os.path.join(folder, "key.pem"), os.path.join(folder, "ca.pem")
    password = secrets.token_hex(16)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", ca,
                    "-days", "2", "-utf8", "-subj", "/CN=ЗЕЛТА (проверка подписи)/O=ЗЕЛТА",
                    "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature"],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-out", os.path.join(folder, "signer.pfx"), "-inkey", key,
                    "-in", ca, "-passout", "env:ZELTA_SIGN_PASSWORD"],
                   check=True, capture_output=True, env=dict(os.environ, ZELTA_SIGN_PASSWORD=password))
    os.remove(key)
    with open(os.path.join(folder, "password"), "w", encoding="ascii") as f:
        f.write(password)
    print("throwaway certificate in %s" % folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
