// What a page's outside checkers look at, for the Chromium tests of the
// game's page and the board's: axe-core's rules run in the page as it
// stands, and the layout shift the page has made since it began to load.
import { createRequire } from 'node:module';

const axe = createRequire(import.meta.url)('axe-core');

// Every rule axe runs by default, best practices among them, each breach as
// "rule (impact): the elements it names", for an assertion to show.
export async function accessibilityViolations(page) {
  await page.evaluate(axe.source);
  const violations = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] })
    .then((results) => results.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)));
  return violations;
}

// An init script: adds up every shift of the page's layout from its first
// paint. All of them count, the tests pressing nothing before they look:
// Chromium marks the shifts of a phone's first moments as the viewer's
// input's, which Lighthouse counts all the same.
export function recordLayoutShifts() {
  window.zozerozLayoutShift = 0;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.zozerozLayoutShift += entry.value;
  }).observe({ type: 'layout-shift', buffered: true });
}

export const layoutShift = (page) => page.evaluate(() => window.zozerozLayoutShift);
