// The configuration port: the configuration reply, the remote values, avatars and small pages.
import { gameConfigReply, remoteConfigReply } from './config.js';

export function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

function sendText(res, status, type, text) {
  res.writeHead(status, { 'Content-Type': `${type}; charset=utf-8`, 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

const escapeHtml = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function page(title, body) {
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(title)}</title></head>`
    + `<body><h1>${escapeHtml(title)}</h1><p>${escapeHtml(body)}</p></body></html>`;
}

export function configRoutes({ settings, avatars }) {
  return (req, res, url) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') return false;
    const path = url.pathname;
    if (path === '/ludo/getGameConfig') return sendJson(res, 200, gameConfigReply(settings())), true;
    if (path === '/ludo/remoteConfig') return sendJson(res, 200, remoteConfigReply(settings())), true;
    const avatar = /^\/avatars\/(\d{1,3})\.png$/.exec(path);
    if (avatar) {
      const png = avatars.png(Number(avatar[1]));
      if (!png) return false;
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': png.length, 'Cache-Control': 'max-age=86400' });
      res.end(png);
      return true;
    }
    if (path === '/ludo/join') {
      const code = (url.searchParams.get('code') || '').replace(/[^A-Za-z0-9]/g, '').slice(0, 5).toUpperCase();
      return sendText(res, 200, 'text/html', page('Join my Ludo table', `Open the game and join with the room code ${code}.`)), true;
    }
    const pages = {
      '/ludo/privacy': ['Privacy policy', 'This server keeps a user id, a display name, coins and dice powers. Nothing else.'],
      '/ludo/terms': ['Terms and conditions', 'Coins have no value outside the game.'],
      '/ludo/download': ['Download', 'The latest version of the game is installed from your store.'],
      '/ludo/refer': ['Refer and earn', 'Share your code with friends.'],
    };
    if (pages[path]) return sendText(res, 200, 'text/html', page(...pages[path])), true;
    return false;
  };
}
