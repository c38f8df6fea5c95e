// The client host of board/tests/hosts.test.mjs, run on its own network
// (a namespace of its own): what it was answered goes to its standard
// output, a line of JSON each.
//     node hosts-client.mjs load BALANCER FOLDER
//         uploads the replays of FOLDER through the balancer, as many as
//         each line "upload N" of its input allows, three at a time, and
//         reads the table through it all along, until its input ends
//     node hosts-client.mjs table BOARD
//         the whole table, as one board has it
//     node hosts-client.mjs ask BOARD PATH [REPLAY]
//         one request, an upload where a replay is given
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

// No answer within this is an answer never given: the board hangs.
const answerBound = 30000;
const say = (line) => process.stdout.write(`${JSON.stringify(line)}\n`);
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// One request, bounded: its status and its JSON, or status 0 and why none came.
async function ask(url, { body = null } = {}) {
  try {
    const response = await fetch(url, { method: body ? 'POST' : 'GET', body, signal: AbortSignal.timeout(answerBound) });
    const text = await response.text();
    let json = null;
    try { json = JSON.parse(text); } catch { /* an answer of the balancer's own */ }
    return { status: response.status, body: json };
  } catch (error) {
    return { status: 0, error: String(error.cause ?? error) };
  }
}

// An upload whose connection to a board failed (no answer at all, or the
// balancer's 502 and 504, which say its board went away or went quiet) is
// sent again, as the game sends it again: where the first reached the board
// and was stored, the second is answered 409 with the stored run's id.
async function uploadRun(base, name, replay) {
  for (let tries = 1; ; ++tries) {
    const answer = await ask(`${base}api/runs?name=${encodeURIComponent(name)}`, { body: replay });
    if (![0, 502, 504].includes(answer.status) || tries === 5)
      return { upload: name, status: answer.status, id: answer.body?.id ?? null, tries };
    await pause(200);
  }
}

async function wholeTable(base) {
  const runs = [];
  for (let offset = 0; offset < 100000; offset += 100) {
    const page = await ask(`${base}api/runs?board=all&limit=100&offset=${offset}`);
    if (page.status !== 200) return { status: page.status };
    runs.push(...page.body.runs.map(({ id, name, time }) => ({ id, name, time })));
    if (page.body.runs.length < 100) break;
  }
  return { status: 200, runs };
}

async function load(base, folder) {
  const files = readdirSync(folder).sort();
  let allowed = 0, next = 0, ended = false;
  const input = createInterface({ input: process.stdin });
  input.on('line', (line) => {
    const asked = /^upload (\d+)$/.exec(line);
    if (asked) allowed += Number(asked[1]);
  });
  input.on('close', () => { ended = true; });
  const uploader = async () => {
    while (!ended || allowed > 0) {
      if (allowed === 0 || next === files.length) {
        if (allowed > 0) { say({ out: true }); allowed = 0; }
        await pause(10);
        continue;
      }
      --allowed;
      const file = files[next++];
      say(await uploadRun(base, file.replace(/\.zzr$/, ''), readFileSync(join(folder, file))));
    }
  };
  const reader = async () => {
    while (!ended) {
      const began = performance.now();
      const page = await ask(`${base}api/runs?board=all&limit=50`);
      say({ read: page.status, ms: Math.round(performance.now() - began), ...(page.error ? { error: page.error } : {}) });
      await pause(10);
    }
  };
  await Promise.all([reader(), uploader(), uploader(), uploader()]);
  say({ done: true });
}

const [mode, base, ...rest] = process.argv.slice(2);
if (mode === 'load') await load(base, rest[0]);
else if (mode === 'table') say(await wholeTable(base));
else if (mode === 'ask') say(await ask(base + rest[0], { body: rest[1] ? readFileSync(rest[1]) : null }));
else {
  process.stderr.write('usage: hosts-client.mjs load BALANCER FOLDER | table BOARD | ask BOARD PATH [REPLAY]\n');
  process.exit(2);
}
