// An HTTPS server for the HTTP clients' transport tests. Prints "listening PORT".
// Usage: node https_server.js HOST CERT KEY [--tls-max TLSv1.1] [--redirect-to URL]
//   /redirect  302 to the --redirect-to address     /hop  302 to /ok on this server
//   any other path: 200 "secure"
'use strict';
const fs = require('fs');
const https = require('https');

const [host, cert, key, ...rest] = process.argv.slice(2);
const option = (name) => {
  const i = rest.indexOf(name);
  return i >= 0 ? rest[i + 1] : null;
};
const tlsMax = option('--tls-max');
// An old TLS only: what an outdated or downgraded server offers.
const oldTls = tlsMax ? { minVersion: 'TLSv1', maxVersion: tlsMax, ciphers: 'DEFAULT@SECLEVEL=0' } : {};
const server = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key), ...oldTls }, (req, res) => {
  console.log(`request ${req.url}`);
  if (req.url === '/redirect') res.writeHead(302, { Location: option('--redirect-to') }).end();
  else if (req.url === '/hop') res.writeHead(302, { Location: '/ok' }).end();
  else res.writeHead(200, { 'Content-Type': 'text/plain' }).end('secure');
});
process.stdin.resume();
process.stdin.on('end', () => process.exit(0));
server.listen(0, host, () => console.log(`listening ${server.address().port}`));
