// The board's page: its two tables, filled from the API, and its upload form.
'use strict';

// A cell of text: a player's name is always text, never markup.
function cell(row, text, className) {
  var td = document.createElement('td');
  td.textContent = text;
  if (className) td.className = className;
  row.appendChild(td);
  return td;
}

function fill(table, runs) {
  var body = table.querySelector('tbody');
  body.textContent = '';
  if (!runs.length) {
    var row = body.insertRow();
    var td = cell(row, 'No runs yet.', 'empty');
    td.colSpan = 7;
    return;
  }
  runs.forEach(function(run) {
    var row = body.insertRow();
    row.dataset.id = run.id;
    cell(row, run.rank);
    cell(row, run.name, 'name');
    cell(row, run.timeText, 'time');
    cell(row, run.seed);
    cell(row, run.gameVersion);
    cell(row, run.uploadedAt.replace('T', ' ').replace(/\.\d+Z$/, ' UTC'));
    var watch = document.createElement('a');
    watch.textContent = 'Watch';
    watch.href = '/play/?replay=' + encodeURIComponent('/api/runs/' + run.id + '/replay') + '&speed=8';
    // A plain click on it (not one that opens another tab) is the viewer's
    // press, and the game's page, told so under its own key (web/shell.js),
    // plays the run at once rather than asking for another.
    watch.addEventListener('click', function(e) {
      if (e.button !== 0 || e.ctrlKey || e.metaKey || e.shiftKey || e.altKey) return;
      try { sessionStorage.setItem('zozeroz-pressed', 'yes'); } catch (error) {}
    });
    cell(row, '').appendChild(watch);
  });
}

function load() {
  fetch('/api/runs?board=all&limit=50').then(function(r) { return r.json(); }).then(function(table) {
    fill(document.getElementById('all'), table.runs || []);
  });
  fetch('/api/runs?board=daily&limit=50').then(function(r) { return r.json(); }).then(function(table) {
    document.getElementById('daily-title').textContent = "Today's daily run (" + table.date + ')';
    fill(document.getElementById('daily'), table.runs || []);
  });
}

// The replay gzip-compressed, as the board reads it, where the browser can
// compress: a run with an event on every pass shrinks to about an eighth.
function compressed(file) {
  if (typeof CompressionStream !== 'function') return Promise.resolve({ body: file, headers: {} });
  return new Response(file.stream().pipeThrough(new CompressionStream('gzip'))).blob().then(function(body) {
    return { body: body, headers: { 'Content-Encoding': 'gzip' } };
  });
}

document.getElementById('upload').addEventListener('submit', function(e) {
  e.preventDefault();
  var verdict = document.getElementById('verdict');
  var file = document.getElementById('file').files[0];
  var name = document.getElementById('name').value;
  verdict.className = '';
  verdict.textContent = 'Verifying…';
  compressed(file).then(function(upload) {
    return fetch('/api/runs?name=' + encodeURIComponent(name), { method: 'POST', body: upload.body, headers: upload.headers });
  }).then(function(r) {
    return r.json().then(function(answer) { return { status: r.status, answer: answer }; });
  }).then(function(result) {
    var a = result.answer;
    if (result.status === 201) {
      verdict.className = 'good';
      verdict.textContent = 'Verified: ' + a.name + ', ' + a.timeText + ', number ' + a.rank + ' on the board.';
      load();
    } else {
      verdict.className = 'bad';
      verdict.textContent = 'Not taken: ' + a.error;
    }
  }).catch(function(error) {
    verdict.className = 'bad';
    verdict.textContent = 'The upload failed: ' + error.message;
  });
});

// The upload hint names this board as the browser reached it.
document.getElementById('curl').textContent =
  "curl --data-binary @mission-20261216-135501.zzr '" + location.origin + "/api/runs?name=YOUR%20NAME'";

load();
