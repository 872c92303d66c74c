// The look the top bar's own dialogs share, as inline styles.
import type { CSSProperties } from "react";

export const modalOverlayStyle: CSSProperties = {
  position: "fixed",
  inset: 0,
  zIndex: 9999,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  background: "rgba(0, 0, 0, 0.7)",
};

export const modalContentStyle: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  maxWidth: 400,
  padding: 24,
  background: "#1a1a1a",
  border: "1px solid #ff4444",
  borderRadius: 12,
  color: "#ccc",
  fontSize: 13,
};

export const modalHeaderStyle: CSSProperties = {
  display: "flex",
  alignItems: "center",
  gap: 10,
  marginBottom: 16,
};

export const modalTitleStyle: CSSProperties = {
  margin: 0,
  color: "#fff",
  fontSize: 16,
};

export const modalButtonsStyle: CSSProperties = {
  display: "flex",
  justifyContent: "flex-end",
  gap: 10,
  marginTop: 20,
};

export const cancelButtonStyle: CSSProperties = {
  padding: "8px 16px",
  border: "1px solid #444",
  borderRadius: 6,
  background: "#333",
  color: "#aaa",
  fontFamily: "inherit",
  cursor: "pointer",
};

export const clearButtonStyle: CSSProperties = {
  padding: "8px 16px",
  border: "none",
  borderRadius: 6,
  background: "#ff4444",
  color: "#fff",
  fontFamily: "inherit",
  fontWeight: "bold",
  cursor: "pointer",
};
