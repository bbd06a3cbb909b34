// Opens a mistie dashboard page in headless Chromium, offline: every pinned
// library address is answered from the local npm copy of exactly that
// version, any other request is refused and recorded. Checks what a user
// would see and writes a screenshot.
//
//   node dashboard_browser.js PAGE.html EXPECT.json SHOT.png
//
// EXPECT: { rows: N, withcor: bool, names: [[lineA, lineB], ...] }
// Prints one line per failed check; exit status 0 only when all hold.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const here = __dirname;
const modules = path.join(here, 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));

const served = {
  'https://cdnjs.cloudflare.com/ajax/libs/nvd3/1.8.6/nv.d3.css':
    ['nvd3/build/nv.d3.css', 'text/css'],
  'https://cdn.datatables.net/1.10.19/css/jquery.dataTables.css':
    ['datatables.net-dt/css/jquery.dataTables.css', 'text/css'],
  'https://code.jquery.com/jquery-3.4.1.min.js':
    ['jquery/dist/jquery.min.js', 'application/javascript'],
  'https://cdn.plot.ly/plotly-1.58.5.min.js':
    ['plotly.js-dist-min/plotly.min.js', 'application/javascript'],
  'https://cdn.datatables.net/1.10.19/js/jquery.dataTables.js':
    ['datatables.net/js/jquery.dataTables.js', 'application/javascript'],
};
for (const img of ['sort_both', 'sort_asc', 'sort_desc', 'sort_asc_disabled',
                   'sort_desc_disabled'])
  served['https://cdn.datatables.net/1.10.19/images/' + img + '.png'] =
    ['datatables.net-dt/images/' + img + '.png', 'image/png'];

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(':'))
    for (const nm of names) {
      const p = path.join(dir, nm);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) {}
    }
  return null;
}

async function main() {
  const [pagefnm, expectfnm, shotfnm] = process.argv.slice(2);
  const expect = JSON.parse(fs.readFileSync(expectfnm, 'utf8'));
  const browser = findOnPath(['chromium', 'chromium-browser']);
  if (!browser) { console.log('NO BROWSER: chromium is not on PATH'); process.exit(2); }

  const failures = [];
  const check = (ok, what) => { if (!ok) failures.push(what); };
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orv-chromium-'));
  const isroot = typeof process.getuid === 'function' && process.getuid() === 0;
  const ctx = await chromium.launchPersistentContext(profile, {
    executablePath: browser,
    headless: true,
    chromiumSandbox: !isroot,
    viewport: { width: 1400, height: 1000 },
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--use-angle=swiftshader',
           '--enable-unsafe-swiftshader'],
  });
  try {
    const page = ctx.pages()[0] || await ctx.newPage();
    const refused = [];
    await page.route(/^https?:\/\//, async (route) => {
      const url = route.request().url();
      const loc = served[url];
      if (!loc) { refused.push(url); return route.abort(); }
      await route.fulfill({
        status: 200, contentType: loc[1],
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: fs.readFileSync(path.join(modules, loc[0])) });
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push('console error: ' + m.text()); });
    page.on('dialog', async (d) => {
      errors.push('dialog: ' + d.message()); await d.dismiss(); });

    const t0 = Date.now();
    await page.goto('file://' + path.resolve(pagefnm), { waitUntil: 'load' });
    await page.waitForFunction(() => {
      const x = document.getElementById('xplot');
      return x && x.data && document.querySelector('#xplot .main-svg');
    }, null, { timeout: 60000 }).catch(() => errors.push('the plots were not drawn'));
    const secs = (Date.now() - t0) / 1000;

    await page.screenshot({ path: shotfnm, fullPage: true });
    const got = await page.evaluate(() => {
      const dt = $('#mistie_table').DataTable();
      dt.page.len(-1).draw();
      const rows = [];
      $('#mistie_table tbody tr').each(function() {
        rows.push($(this).find('td').map(function() {
          return { text: $(this).text(), right: $(this).hasClass('dt-body-right') };
        }).get());
      });
      const hist = (id) => document.getElementById(id).data.map(
        (t) => ({ name: t.name, type: t.type, size: t.xbins && t.xbins.size,
                  n: t.x.length }));
      return {
        count: dt.rows().count(),
        headers: $('#mistie_table thead th').map(function() {
          return $(this).text(); }).get(),
        rows: rows,
        z: hist('zmistie'), phase: hist('phasemistie'), amp: hist('ampmistie'),
        xplot: document.getElementById('xplot').data.map(
          (t) => ({ name: t.name, type: t.type, n: t.x.length,
                    text0: t.text && t.text[0] })),
        xtitle: document.querySelector('#zmistie .xtitle') ?
          document.querySelector('#zmistie .xtitle').textContent : null,
        pwned: typeof window.__pwned,
        images: document.querySelectorAll('#mistie_table img').length,
      };
    });

    for (const e of errors) failures.push(e);
    for (const r of refused) failures.push('request to an address not pinned: ' + r);
    check(got.count === expect.rows, 'table rows ' + got.count + ', expected ' + expect.rows);
    const nrcols = expect.withcor ? 13 : 10;
    check(got.headers.length === nrcols, 'header count ' + got.headers.length);
    check(got.headers[6] === 'Z Mistie(ms)', 'header 6: ' + got.headers[6]);
    check(got.headers[7] === 'PhaseRotation (deg)', 'header 7: ' + got.headers[7]);
    if (expect.withcor) check(got.headers[12] === 'Res Amp', 'header 12: ' + got.headers[12]);
    if (expect.rows > 0) {
      check(got.rows.length === expect.rows, 'rows drawn ' + got.rows.length);
      for (const row of got.rows) {
        for (let c = 0; c < row.length; c++) {
          const numeric = c >= 4;
          check(row[c].right === numeric, 'column ' + c + ' right-aligned: ' + row[c].right);
          if (numeric && row[c].text !== '')
            check(/^-?\d+\.\d\d$/.test(row[c].text), 'column ' + c + ' shows "' + row[c].text + '"');
        }
        check(/^-?\d+$/.test(row[1].text) && /^-?\d+$/.test(row[3].text),
              'trace numbers "' + row[1].text + '", "' + row[3].text + '"');
      }
      // DataTables sorts by the first column: compare as sets.
      const shown = got.rows.map((r) => r[0].text + '\u0001' + r[2].text).sort();
      const want = expect.names.map((n) => n[0] + '\u0001' + n[1]).sort();
      check(JSON.stringify(shown) === JSON.stringify(want),
            'names shown ' + JSON.stringify(shown) + ', expected ' + JSON.stringify(want));
    }
    const series = expect.withcor ? ['Before Correction', 'After Correction']
                                  : ['Before Correction'];
    const sizes = { z: 1.0, phase: 10.0, amp: 0.1 };
    for (const h of ['z', 'phase', 'amp']) {
      check(JSON.stringify(got[h].map((t) => t.name)) === JSON.stringify(series),
            h + ' histogram series ' + JSON.stringify(got[h].map((t) => t.name)));
      for (const t of got[h]) {
        check(t.type === 'histogram' && t.size === sizes[h], h + ' histogram ' + JSON.stringify(t));
        check(t.n === expect.rows, h + ' histogram holds ' + t.n + ' values');
      }
    }
    check(JSON.stringify(got.xplot.map((t) => t.name)) === JSON.stringify(series),
          'crossplot series ' + JSON.stringify(got.xplot.map((t) => t.name)));
    for (const t of got.xplot)
      check(t.type === 'scatter3d' && t.n === expect.rows, 'crossplot ' + JSON.stringify(t));
    check(got.xtitle === 'Z Mistie(ms)', 'Z histogram axis title ' + got.xtitle);
    check(got.pwned === 'undefined', 'a name ran script');
    check(got.images === 0, 'a name made an image element');
    console.log('page loaded and drawn in ' + secs.toFixed(1) + ' s');
  } finally {
    await ctx.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const f of failures) console.log('FAIL: ' + f);
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
