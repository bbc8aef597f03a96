"""A TCP balancer on loopback in front of server processes, for the scenarios of several
processes: a client reaches one address, and a connection made after a process died lands on a
living one, as behind a load balancer."""

import socket
import threading


class Balancer(threading.Thread):
    """A TCP balancer on loopback in front of server processes: each new connection goes to the
    first backend that accepts it, so when a process dies its players reconnect to the next."""

    def __init__(self, backends):
        super().__init__(daemon=True)
        self.backends = backends  # socket ports, in order of preference
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]

    def run(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        for port in self.backends:
            try:
                upstream = socket.create_connection(("127.0.0.1", port), timeout=2)
                break
            except OSError:
                continue
        else:
            conn.close()
            return
        upstream.settimeout(None)

        def pipe(a, b):
            try:
                while True:
                    data = a.recv(65536)
                    if not data:
                        break
                    b.sendall(data)
            except OSError:
                pass
            for s in (a, b):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        threading.Thread(target=pipe, args=(upstream, conn), daemon=True).start()
        pipe(conn, upstream)

    def close(self):
        self.listener.close()
