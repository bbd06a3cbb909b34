// Opens a mistie dashboard page in headless Chromium, offline: every pinned
// library address is answered from the local npm copy of exactly that
// version, any other request is refused and recorded. Checks what a user
// would see and writes a screenshot.
//
//   node dashboard_browser.js PAGE.html EXPECT.json SHOT.png
//
// EXPECT: { rows: N, withcor: bool, names: [[lineA, lineB], ...],
//           width: W (a phone's screen of W px; 0: a desktop's),
//           offline: bool (every request refused, the libraries too) }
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

// Every request refused: the body tells which addresses were tried and how
// to point the page at a local copy, and the empty charts are not shown.
async function offlineChecks(page, refused, errors, check, shotfnm) {
  const got = await page.evaluate(() => {
    const shown = (id) => {
      const el = document.getElementById(id);
      return !!el && el.getClientRects().length > 0 &&
             getComputedStyle(el).visibility !== 'hidden';
    };
    const msg = document.getElementById('mistie_offline');
    return {
      shown: shown('mistie_offline'),
      text: msg ? msg.innerText : '',
      scripts: Array.from(document.querySelectorAll('script[src]')).map(
        (s) => s.getAttribute('src')),
      charts: shown('mistie_histograms') || shown('mistie_crossplot'),
    };
  });
  await page.screenshot({ path: shotfnm, fullPage: true });
  for (const e of errors) check(false, e);
  check(got.shown, 'no message about the missing libraries');
  check(got.scripts.length === 3, 'library scripts ' + JSON.stringify(got.scripts));
  for (const src of got.scripts) {
    check(refused.includes(src), 'the page did not ask for ' + src);
    check(got.text.includes(src), 'the message does not name ' + src);
  }
  check(got.text.includes('ORV_MISTIE_CDN_BASE'),
        'the message does not name the setting: ' + got.text);
  check(!got.charts, 'the empty charts are still shown');
  console.log('offline message: ' + JSON.stringify(got.text));
}

// At a phone's width: the page itself never scrolls sideways, the table
// scrolls inside its own box, the histograms stand one per row and their
// legends and axis titles are whole on the screen. On a desktop the three
// histograms share one row.
async function layoutChecks(page, expect, check) {
  const got = await page.evaluate(() => {
    const rect = (el) => { const r = el.getBoundingClientRect();
      return { l: r.left, r: r.right, t: r.top, b: r.bottom }; };
    const box = document.querySelector('#mistie_table').parentElement;
    const parts = (id, sel) => Array.from(
      document.querySelectorAll('#' + id + ' ' + sel)).map(rect);
    const hists = ['zmistie', 'phasemistie', 'ampmistie'].map((id) => ({
      id: id, div: rect(document.getElementById(id)),
      svg: parts(id, '.main-svg')[0],
      legend: parts(id, '.legend'),
      titles: parts(id, '.xtitle').concat(parts(id, '.ytitle')),
    }));
    // The plot's tool bar, shown at all times on a touch screen.
    const bars = (id) => parts(id, '.modebar-group').filter((r) => r.r > r.l);
    const legend = (id) => parts(id, '.legend')[0];
    const covered = ['zmistie', 'phasemistie', 'ampmistie', 'xplot'].filter(
      (id) => legend(id) && bars(id).some((b) => b.l < legend(id).r &&
        legend(id).l < b.r && b.t < legend(id).b && legend(id).t < b.b));
    return {
      covered: covered,
      inner: window.innerWidth,
      docwidth: document.documentElement.scrollWidth,
      bodywidth: document.body.scrollWidth,
      box: { cls: box.className, overflow: getComputedStyle(box).overflowX,
             scroll: box.scrollWidth, client: box.clientWidth, rect: rect(box) },
      hists: hists,
    };
  });
  const within = (r, l, rt) => r && r.l >= l - 0.5 && r.r <= rt + 0.5;
  if (expect.width) {
    check(got.inner === expect.width,
          'laid out ' + got.inner + ' px wide on a ' + expect.width + ' px screen');
    check(got.docwidth <= got.inner && got.bodywidth <= got.inner,
          'the page scrolls sideways: ' + got.docwidth + '/' + got.bodywidth + ' px');
    check(['auto', 'scroll'].includes(got.box.overflow) && got.box.scroll > got.box.client,
          'the table does not scroll in its own box ' + JSON.stringify(got.box));
    check(within(got.box.rect, 0, got.inner), 'the table box leaves the screen');
    check(got.covered.length === 0, 'the tool bar covers the legend of ' + got.covered);
    for (let i = 1; i < got.hists.length; i++)
      check(got.hists[i].div.t >= got.hists[i - 1].div.b - 0.5,
            got.hists[i].id + ' is not below ' + got.hists[i - 1].id);
    for (const h of got.hists) {
      if (!h.svg) { check(false, h.id + ' was not drawn'); continue; }
      check(within(h.div, 0, got.inner), h.id + ' leaves the screen ' + JSON.stringify(h.div));
      check(h.legend.length === 1 && h.titles.length === 2,
            h.id + ' legend/titles ' + h.legend.length + '/' + h.titles.length);
      for (const r of h.legend.concat(h.titles))
        check(within(r, 0, got.inner) && within(r, h.svg.l, h.svg.r) &&
              r.t >= h.svg.t - 0.5 && r.b <= h.svg.b + 0.5,
              h.id + ' legend or axis title cut off ' + JSON.stringify(r));
    }
  } else {
    const [z, p, a] = got.hists;
    check(z.div.t === p.div.t && p.div.t === a.div.t && z.div.r <= p.div.l && p.div.r <= a.div.l,
          'the histograms do not share a row ' + JSON.stringify(got.hists.map((h) => h.div)));
  }
}

// With the libraries served: what a user sees of the ties.
async function drawnChecks(page, expect, refused, errors, check, t0, shotfnm) {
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
      offline: document.getElementById('mistie_offline').getClientRects().length,
      ticks: Array.from(document.querySelectorAll(
        '#zmistie text, #phasemistie text, #ampmistie text')).map((t) => t.textContent),
      images: document.querySelectorAll('#mistie_table img').length,
    };
  });

  for (const e of errors) check(false, e);
  for (const r of refused) check(false, 'request to an address not pinned: ' + r);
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
          check(/^-?\d+\.\d\d$/.test(row[c].text) && row[c].text !== '-0.00',
                'column ' + c + ' shows "' + row[c].text + '"');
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
  check(got.offline === 0, 'the message about missing libraries is shown');
  check(got.images === 0, 'a name made an image element');
  for (const t of got.ticks)
    check(!/^[-\u2212]0(\.0*)?$/.test(t), 'a histogram tick reads "' + t + '"');
  await layoutChecks(page, expect, check);
  console.log('page loaded and drawn in ' + secs.toFixed(1) + ' s');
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
    viewport: expect.width ? { width: expect.width, height: 844 }
                           : { width: 1400, height: 1000 },
    // A phone lays the page out at the width its viewport tag asks for.
    isMobile: !!expect.width, hasTouch: !!expect.width,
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
      const loc = expect.offline ? null : served[url];
      if (!loc) { refused.push(url); return route.abort(); }
      await route.fulfill({
        status: 200, contentType: loc[1],
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: fs.readFileSync(path.join(modules, loc[0])) });
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push('page error: ' + e.message));
    page.on('console', (m) => {
      if (m.type() !== 'error') return;
      // Offline, each refused library is reported this way.
      if (expect.offline && /^Failed to load resource/.test(m.text())) return;
      errors.push('console error: ' + m.text()); });
    page.on('dialog', async (d) => {
      errors.push('dialog: ' + d.message()); await d.dismiss(); });

    const t0 = Date.now();
    await page.goto('file://' + path.resolve(pagefnm), { waitUntil: 'load' });
    if (expect.offline)
      await offlineChecks(page, refused, errors, check, shotfnm);
    else
      await drawnChecks(page, expect, refused, errors, check, t0, shotfnm);
  } finally {
    await ctx.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const f of failures) console.log('FAIL: ' + f);
  process.exit(failures.length ? 1 : 0);
}

main().catch((e) => { console.log('FAIL: ' + (e && e.stack || e)); process.exit(1); });
