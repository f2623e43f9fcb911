#!/usr/bin/python3
"""A local FTP server for tests and the demonstration, on 127.0.0.1 and a free port.

    ftpserver.py --root DIR [--user U --password P] [--anonymous]
                 [--cert PEM --key PEM [--tls-required]]

The first line on stdout is "PORT <n>". With a certificate it offers TLS (AUTH TLS),
required for login and data with --tls-required. It stops when stdin closes, so it never
outlives the process that started it.
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password", default="")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--tls-required", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmwMT")

    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # libcurl starts the data channel's handshake before the transfer command;
            # pyftpdlib would take that early read for a hang-up.
            def readable(self):
                return True if self._ssl_accepting else super().readable()

        handler = TLS_FTPHandler
        handler.dtp_handler = DataHandler
        handler.certfile = args.cert
        handler.keyfile = args.key
        handler.tls_control_required = args.tls_required
        handler.tls_data_required = args.tls_required
    else:
        handler = FTPHandler
    handler.authorizer = authorizer
    handler.banner = "local test FTP server"
    handler.auth_failed_timeout = 0  # tests try wrong passwords

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT", server.address[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
