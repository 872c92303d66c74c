// The rules that keep a widget bound to one store field steady while native
// echoes of its own edits come back through the value batch. Pure: the hook
// in useParamAttachment.ts feeds it store values and user actions.

export type AttachmentValueType = "number" | "string" | "boolean";
export type AttachmentValue = number | string | boolean;

export const DEFAULT_EPSILON = 0.001;

export class AttachmentTracker {
  /** The value this widget last sent, until an outside change is seen. */
  lastSent: AttachmentValue | null = null;
  lastSeen: AttachmentValue | null = null;
  touching = false;
  private seenAny = false;

  constructor(
    private readonly valueType: AttachmentValueType = "number",
    private readonly epsilon = DEFAULT_EPSILON,
  ) {}

  private same(a: AttachmentValue, b: AttachmentValue): boolean {
    if (this.valueType === "number" && typeof a === "number" && typeof b === "number")
      return Math.abs(a - b) <= this.epsilon;
    return a === b;
  }

  /**
   * A store value the widget has not seen before. Returns whether this is the
   * first value the widget sees (when it asks the native side for the
   * facing value). Ignored while a gesture runs.
   */
  observe(value: AttachmentValue): { first: boolean } {
    if (this.touching) return { first: false };
    const first = !this.seenAny;
    this.seenAny = true;
    if (this.lastSent !== null) {
      if (this.same(value, this.lastSent)) return { first }; // the echo of our own change
      this.lastSent = null; // someone else changed it
    }
    this.lastSeen = value;
    return { first };
  }

  set(value: AttachmentValue): void {
    this.lastSent = value;
  }

  /** Whether gestures apply: numbers only, unless the widget opts out. */
  gestures(skipTouch: boolean): boolean {
    return this.valueType === "number" && !skipTouch;
  }

  begin(): void {
    this.touching = true;
  }

  end(): void {
    this.touching = false;
    this.lastSeen = this.lastSent;
  }

  /** What the widget shows: its own last value while dragged, else the store's. */
  shown(storeValue: AttachmentValue): AttachmentValue {
    return this.touching && this.lastSent !== null ? this.lastSent : storeValue;
  }
}
