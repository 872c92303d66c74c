import { DefaultReporter, type TestModule } from "vitest/node";

type RunEndArgs = Parameters<DefaultReporter["onTestRunEnd"]>;

// Vitest's own report, closed by one plain summary line that CI reads:
// "N passed, N failed" (", N skipped" when any were skipped). A test file
// that fails to load counts as one failure.
export default class SummaryReporter extends DefaultReporter {
  override async onTestRunEnd(...args: RunEndArgs): Promise<void> {
    await super.onTestRunEnd(...args);
    const [testModules, unhandledErrors] = args;
    const counts = countResults(testModules);
    counts.failed += unhandledErrors.length;
    const skipped = counts.skipped > 0 ? `, ${counts.skipped} skipped` : "";
    console.log(`${counts.passed} passed, ${counts.failed} failed${skipped}`);
  }
}

function countResults(testModules: ReadonlyArray<TestModule>) {
  const counts = { passed: 0, failed: 0, skipped: 0 };
  for (const module of testModules) {
    let seen = 0;
    for (const test of module.children.allTests()) {
      seen++;
      const state = test.result().state;
      if (state === "passed") counts.passed++;
      else if (state === "failed") counts.failed++;
      else counts.skipped++;
    }
    if (seen === 0 && module.state() === "failed") counts.failed++;
  }
  return counts;
}
