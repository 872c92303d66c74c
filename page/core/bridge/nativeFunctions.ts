// Awaited calls of functions the native side registered by name.
import { getNativeFunction } from "juce-framework-frontend-mirror";

export function callNative(name: string, ...args: unknown[]): Promise<unknown> {
  // The library types its function loosely; it always returns the promise.
  return getNativeFunction(name)(...args) as Promise<unknown>;
}
