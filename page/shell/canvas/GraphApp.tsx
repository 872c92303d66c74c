// The node-graph canvas. It holds the canvas's node and edge lists, installs
// the bridge (useJuceBridge), asks for the user settings at mount, keeps the
// host's selected tracks in the store and hosts the settings dialog and the
// patch browser, whose chosen patch it loads. A loaded document's nodes
// replace the node list; edges come only from `refreshEdges`.
import { useCallback, useEffect, useRef } from "react";
import {
  Background,
  BackgroundVariant,
  Controls,
  ReactFlow,
  useEdgesState,
  useNodesState,
  type Edge,
  type Node,
} from "@xyflow/react";
import { sendToJuce } from "../bridge/sendToJuce";
import { useJuceBridge } from "../bridge/useJuceBridge";
import { receiveSelectedTracks } from "../bridge/systemState";
import { useAppStore } from "../store/useAppStore";
import { GlobalSettings } from "../components/GlobalSettings";
import { PatchBrowser } from "../../library/patches/PatchBrowser";
import { loadPatchPayload, selectedNodeIdsWithMembers, type LoadMode, type PatchRecord } from "../../library/patches/patchRecords";

export function gridStep(smallGrid: unknown): number {
  return smallGrid === true ? 10 : 200;
}

export interface GraphAppProps {
  /** The slot whose nodes the canvas shows. */
  activeSlotId: string | null;
}

export function GraphApp(_props: GraphAppProps) {
  const [nodes, setNodes, onNodesChange] = useNodesState<Node>([]);
  const [edges, setEdges, onEdgesChange] = useEdgesState<Edge>([]);
  const { onPaneClick } = useJuceBridge({ setNodes: (next) => setNodes(next as Node[]) });
  const grid = gridStep(useAppStore((s) => s.globalSettings.smallGrid));
  const showPatchBrowser = useAppStore((s) => s.showPatchBrowser);
  const patchBrowserMode = useAppStore((s) => s.patchBrowserMode);
  const nodesNow = useRef(nodes);
  nodesNow.current = nodes;

  const closePatchBrowser = useCallback(() => useAppStore.getState().closePatchBrowser(), []);
  const loadPatch = useCallback((patch: PatchRecord, loadMode: LoadMode) => {
    const store = useAppStore.getState();
    sendToJuce("LOAD_PATCH_DATA", loadPatchPayload(patch.id, store.patchBrowserOrigin, loadMode));
    store.closePatchBrowser();
  }, []);
  const selectedForPatch = useCallback(() => selectedNodeIdsWithMembers(nodesNow.current), []);

  useEffect(() => {
    sendToJuce("GET_GLOBAL_SETTINGS", {});
  }, []);

  useEffect(() => {
    const onTracks = (event: Event) => receiveSelectedTracks((event as CustomEvent).detail);
    window.addEventListener("selectedTracksInfo", onTracks);
    return () => window.removeEventListener("selectedTracksInfo", onTracks);
  }, []);

  useEffect(() => {
    window.refreshEdges = (text) => {
      try {
        const parsed = JSON.parse(text);
        if (!Array.isArray(parsed)) throw new TypeError("the edges are not an array");
        setEdges(parsed as Edge[]);
      } catch (error) {
        console.error("[GraphApp] Failed to refresh edges:", error);
      }
    };
    return () => {
      delete window.refreshEdges;
    };
  }, [setEdges]);

  return (
    <div className="graph-app">
      <ReactFlow
        nodes={nodes}
        edges={edges}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        onPaneClick={onPaneClick}
        minZoom={0.2}
        maxZoom={8}
        colorMode="dark"
        elevateNodesOnSelect={false}
        deleteKeyCode={null}
        selectionKeyCode={null}
        proOptions={{ hideAttribution: true }}
      >
        <Background variant={BackgroundVariant.Lines} color="#222" gap={grid} />
        <Controls />
      </ReactFlow>
      <GlobalSettings />
      <PatchBrowser
        isOpen={showPatchBrowser}
        initialMode={patchBrowserMode}
        onClose={closePatchBrowser}
        onSelect={loadPatch}
        getSelectedNodeIds={selectedForPatch}
      />
    </div>
  );
}
