import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { checkRecordText, markOf } from '../tools/verify-record.mjs';

const fixture = JSON.parse(readFileSync(new URL('../../tests/fixtures/dice_records.json', import.meta.url)));
const tool = new URL('../tools/verify-record.mjs', import.meta.url).pathname;

test('the outside checker gives the mark of each shared game record', () => {
  assert.ok(fixture.cases.length >= 30);
  for (const c of fixture.cases) assert.equal(markOf(checkRecordText(c.text)), c.mark, c.name);
});

test('the command prints the mark and says the verdict in its exit status', (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'verify-record-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const want = {
    'an honest game': 0, 'a drop and a rejoin': 0, 'a value changed': 1, 'no commitment sent': 2,
    'no result': 3, 'a line that does not read': 3,
  };
  for (const [name, status] of Object.entries(want)) {
    const c = fixture.cases.find((k) => k.name === name);
    const file = join(dir, 'record.jsonl');
    writeFileSync(file, c.text);
    let out;
    let code = 0;
    try {
      out = execFileSync(process.execPath, [tool, file], { encoding: 'utf8' });
    } catch (err) {
      out = err.stdout;
      code = err.status;
    }
    assert.equal(out, `${c.mark}\n`, name);
    assert.equal(code, status, name);
  }
  assert.throws(() => execFileSync(process.execPath, [tool], { stdio: 'pipe' }), (err) => err.status === 64);
});
