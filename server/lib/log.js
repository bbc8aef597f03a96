// Plain line logger; tests pass their own sink to read what was logged.
export function createLogger(sink = null, { quiet = false } = {}) {
  const write = (level, parts) => {
    const line = parts.map((p) => (typeof p === 'string' ? p : JSON.stringify(p))).join(' ');
    if (sink) sink(level, line);
    if (quiet) return;
    (level === 'error' || level === 'warn' ? console.error : console.log)(`[${level}] ${line}`);
  };
  return {
    info: (...p) => write('info', p),
    warn: (...p) => write('warn', p),
    error: (...p) => write('error', p),
  };
}
