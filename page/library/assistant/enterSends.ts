// Key handling of the chat's and the feedback form's text fields.

/** Enter sends (unless an input method is composing); Shift+Enter starts a new line. */
export function enterSends(send: () => void) {
  return (event: { key: string; shiftKey: boolean; nativeEvent: { isComposing?: boolean }; preventDefault(): void }) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };
}
