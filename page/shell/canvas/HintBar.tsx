// The line of key hints above the canvas, following the selection, and the
// last touched parameter at its right end.
export function HintBar(props: { anySelected: boolean; nodeSelected: boolean; lastTouched: string | null }) {
  const hints: [string, string][] = [["Disconnect:", " Alt + LMB"]];
  if (props.anySelected) hints.push(["Align:", " Shift + A/S/D/W"], ["Delete:", " Backspace"]);
  if (props.nodeSelected) hints.push(["Comment:", " C"], ["Patch:", " P"]);
  if (props.anySelected) hints.push(["Flow:", " F"]);
  hints.push(["Grid Size:", " G"]);
  return (
    <div className="hint-bar">
      <div className="hint-list">
        {hints.map(([name, keys]) => (
          <span key={name} className="hint">
            <b>{name}</b>
            {keys}
          </span>
        ))}
      </div>
      {props.lastTouched !== null && (
        <div className="hint-last-touched">
          Last Touched: <span className="hint-last-touched-name">{props.lastTouched}</span>
        </div>
      )}
    </div>
  );
}
