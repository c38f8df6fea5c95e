// What a server of the browser build must do with a client's conditional
// requests, whichever server it is (make web-serve's, or the board's under
// /play/): a 304 for a client that holds the file as it is, each compressed
// form under its own tag, and headers no client would send read within
// bounds. `ask(path, headers, method)` answers { status, headers, bytes };
// `more` adds a server's own cases.
import assert from 'node:assert/strict';

export async function answersConditionals(ask, path, { commas, more = () => [] }) {
  const first = await ask(path, { 'Accept-Encoding': 'br' });
  const tag = first.headers.etag;
  const gzipTag = (await ask(path, { 'Accept-Encoding': 'gzip' })).headers.etag;
  assert.ok(tag && gzipTag && tag !== gzipTag, `${tag} and ${gzipTag}`);
  const modified = first.headers['last-modified'];
  const cases = [
    [{ 'If-None-Match': tag }, 304],
    [{ 'If-None-Match': `"other", W/${tag}` }, 304],
    [{ 'If-None-Match': '*' }, 304],
    [{ 'If-None-Match': gzipTag }, 200],
    [{ 'If-None-Match': '"other"', 'If-Modified-Since': modified }, 200],
    [{ 'If-Modified-Since': modified }, 304],
    [{ 'If-Modified-Since': 'Thu, 01 Jan 1970 00:00:00 GMT' }, 200],
    [{ 'If-Modified-Since': 'not a date' }, 200],
    ...more(modified),
    [{ 'If-None-Match': ','.repeat(commas) }, 200],
  ];
  for (const [headers, status] of cases) {
    const answer = await ask(path, { 'Accept-Encoding': 'br', ...headers });
    const what = JSON.stringify(headers).slice(0, 120);
    assert.equal(answer.status, status, what);
    assert.equal(answer.headers.etag, tag, what);
    assert.equal(answer.headers['cache-control'], 'no-cache', what);
    if (status === 304) assert.equal(answer.bytes.length, 0, what);
  }
  return tag;
}
