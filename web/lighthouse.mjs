// Lighthouse's four scores of a page, on a phone and on a desktop as
// Lighthouse plays them (a slow network and CPU for the phone), in Debian's
// Chromium, each in a browser of its own, with its layout shift and the
// audits that cost it points. For the benchmarks; it asserts nothing.
//     node web/lighthouse.mjs URL...
import lighthouse from './tests/node_modules/lighthouse/core/index.js';
import desktopConfig from './tests/node_modules/lighthouse/core/config/desktop-config.js';
import { launch } from './tests/node_modules/chrome-launcher/dist/index.js';

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

// The scores of url on the one form, out of 100, and what lost them.
export async function lighthouseOf(url, form) {
  const chrome = await launch({
    chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--disable-quic'],
  });
  try {
    const result = await lighthouse(url, { port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: categories },
                                    form === 'desktop' ? desktopConfig : undefined);
    const { lhr } = result;
    if (lhr.runtimeError) throw new Error(`Lighthouse on ${url}: ${lhr.runtimeError.message}`);
    const lost = Object.values(lhr.audits)
      .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== 'informative' &&
                         audit.scoreDisplayMode !== 'manual' && audit.scoreDisplayMode !== 'notApplicable')
      .map((audit) => audit.id);
    return {
      scores: categories.map((name) => Math.round(100 * lhr.categories[name].score)),
      layoutShift: lhr.audits['cumulative-layout-shift'].numericValue,
      lost,
    };
  } finally {
    chrome.kill();
  }
}

// One line a page and form: the four scores, the layout shift, what lost points.
export async function printLighthouse(name, url) {
  for (const form of ['mobile', 'desktop']) {
    const { scores, layoutShift, lost } = await lighthouseOf(url, form);
    console.log(`Lighthouse ${name}, ${form}: ${scores.join('/')} (${categories.join('/')}), ` +
                `layout shift ${layoutShift.toFixed(3)}${lost.length ? `; short of full marks: ${lost.join(', ')}` : ''}`);
  }
}

if (import.meta.url === `file://${process.argv[1]}`)
  for (const url of process.argv.slice(2)) await printLighthouse(url, url);
