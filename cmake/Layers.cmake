# The plug-in's source folders, one per layer, from the bottom up. A source
# includes headers of its own layer and of the layers below it, never of one
# above (the test layout_includes_point_down). The build compiles these
# folders; the README's layout table lists them in this order.
set(FERRULO_LAYERS
  foundation   # the REAPER API, identifiers, shared helpers, safe readers
  pagechannel  # talking to the page: the page host, page scripts, JSON, the update batch
  modulation   # the modulation engine
  extension    # the per-instance Extension and its steps
  editing      # graph editing and the library's file formats
  handlers     # the page's event handlers, the state export, the self tests
  shell)       # the plug-in shell: processor, editor, state restore, REAPER's hooks
