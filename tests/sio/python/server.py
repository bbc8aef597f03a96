"""python-socketio server for the sio tests. Prints "listening PORT" once it listens.

Usage: server.py [--port N] [--ping-interval MS] [--ping-timeout MS]
"""
import argparse
import asyncio
import signal
import sys

import socketio
from aiohttp import web


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--port', type=int, default=0)
    parser.add_argument('--ping-interval', type=int, default=25000)
    parser.add_argument('--ping-timeout', type=int, default=20000)
    args = parser.parse_args()

    sio = socketio.AsyncServer(async_mode='aiohttp', transports=['websocket'],
                               ping_interval=args.ping_interval / 1000,
                               ping_timeout=args.ping_timeout / 1000)
    app = web.Application()
    sio.attach(app)

    @sio.event
    async def connect(sid, environ, auth):
        # A handshake with ?refuse=1 is turned away the way game servers refuse a sign-in.
        if 'refuse=1' in environ.get('QUERY_STRING', ''):
            raise socketio.exceptions.ConnectionRefusedError(
                'Not authorized', {'code': 401, 'content': 'refused by the test server'})

    @sio.on('echo')
    async def echo(sid, *values):
        await sio.emit('echo', values, to=sid)  # a tuple: one argument each

    @sio.on('disconnect-me')
    async def disconnect_me(sid, *_):
        await sio.disconnect(sid)

    async def start():
        runner = web.AppRunner(app)
        await runner.setup()
        site = web.TCPSite(runner, '127.0.0.1', args.port, reuse_address=True)
        await site.start()
        port = site._server.sockets[0].getsockname()[1]
        sys.stdout.write(f'listening {port}\n')
        sys.stdout.flush()
        stop = asyncio.Event()
        asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
        await stop.wait()
        await runner.cleanup()

    asyncio.run(start())


if __name__ == '__main__':
    main()
