// Checks that wait for what they check. The page draws, and the native side
// or its double answers, some time after an action: on a loaded machine
// well after the action's promise has settled. `expect.poll` reads one value
// until a matcher passes; `eventually` runs a whole check (reads and
// expectations, as a test writes them) until it passes, and returns what the
// check returned. Both wait at most the browser tests' poll time-out
// (vitest.browser.config.ts) and then fail with the check's last failure.
import { expect } from "vitest";

export async function eventually<T>(check: () => T | Promise<T>): Promise<T> {
  let result: T | undefined;
  await expect
    .poll(async () => {
      result = await check();
      return true;
    })
    .toBe(true);
  return result as T;
}
