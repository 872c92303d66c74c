// Product name, maker, version, where to get help, and the feedback form.
import { version } from "../../package.json";
import { sendToJuce } from "../../core/bridge/sendToJuce";
import { ModalOverlay } from "./ModalOverlay";
import { FeedbackBox } from "../../library/assistant/FeedbackBox";

export const CONTACT_EMAIL = "support@quorvel.example";
export const TUTORIALS_URL = "https://quorvel.example/ferrulo/tutorials";

function openUrl(url: string) {
  sendToJuce("OPEN_URL", { url });
}

export function AboutBox({ onClose }: { onClose: () => void }) {
  return (
    <ModalOverlay onClose={onClose} boxClassName="modal-box about-box">
      <div className="about-name">Ferrulo</div>
      <div className="about-maker">by Quorvel</div>
      <div className="about-version">{version ? `v${version}` : ""}</div>
      <p className="about-text">Node-based macro and LFO modulation routing for REAPER.</p>
      <p className="about-credits">Built with JUCE, React and React Flow.</p>
      <div className="about-links">
        <a
          href={`mailto:${CONTACT_EMAIL}`}
          onClick={(event) => {
            event.preventDefault();
            openUrl(`mailto:${CONTACT_EMAIL}`);
          }}
        >
          {CONTACT_EMAIL}
        </a>
        <a
          href={TUTORIALS_URL}
          onClick={(event) => {
            event.preventDefault();
            openUrl(TUTORIALS_URL);
          }}
        >
          Tutorials
        </a>
      </div>
      <FeedbackBox />
    </ModalOverlay>
  );
}
