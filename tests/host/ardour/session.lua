-- Drives a headless Ardour session (ardour7-lua, dummy audio backend) for
-- scripts/ardour-host-check.sh. Two runs, two processes, so the second really reopens the
-- project:
--
--   ardour7-lua session.lua create SESSION PARAMETERS LV2_URI PRESET ID=VALUE...
--     a new session with the LV2 on the tracks "LV2" and "Automated", the VST3 on "VST3"
--     and one more LV2 on "Preset"; checks that Ardour shows the twenty parameters by name,
--     sets the values through Ardour, loads the factory preset PRESET through Ardour's
--     preset list, records the dummy backend's pink noise on the first three tracks while
--     the transport rolls, then saves.
--   ardour7-lua session.lua reopen SESSION PARAMETERS ID=VALUE...
--     reopens it, reads the values back through Ardour, automates the Mix of "Automated"
--     and plays the session from the start, recording what each of the three plug-in
--     tracks puts out on a track of its own ("LV2Out", "VST3Out", "AutomatedOut").
--
-- Ardour 7.3's export (the Lua SimpleExport and ardour7-export alike) corrupts the heap in
-- roughly one run in four on this machine, with or without a plug-in in the session, so the
-- rendered audio is recorded instead: the same plug-in processing, written by Ardour's
-- capture path rather than its export graph.
--
-- PARAMETERS is `velmora-render --list-parameters`. Every wait is bounded; any failure
-- raises a Lua error, which makes ardour7-lua exit non-zero.

local RATE = 48000
local RECORD_AT = RATE // 2 -- leaves half a second of silence for the plug-in to settle in
local RECORD_FOR = RATE * 7 // 5
local PLAY_FOR = RATE * 21 // 5 -- the takes and their echoes, plus Ardour's capture offset
local AUTOMATION_END = RATE -- the automated Mix goes from 0 to 100 over the first second
local PROPERTY_AUTOMATION = 8 -- ARDOUR::PluginPropertyAutomation, which Lua does not name
local PLAYERS = { "LV2", "VST3", "Automated" }

local phase, sessionDir, parameterList = arg[1], arg[2], arg[3]

local function fail(...)
	error(string.format(...), 0)
end

local function waitFor(what, seconds, condition)
	local waited = 0
	while not condition() do
		if waited >= seconds then fail("waited %g s for %s", seconds, what) end
		sleep(0.05)
		waited = waited + 0.05
	end
end

-- The renderer's table: index, ID, name, label, start, end, default, default text.
local function readParameters()
	local list = {}
	local file = assert(io.open(parameterList, "r"))
	for line in file:lines() do
		local index, id, name, _, low, high, default = line:match("^(%d+)\t([^\t]+)\t([^\t]+)\t([^\t]*)\t([^\t]+)\t([^\t]+)\t([^\t]+)")
		if index then
			list[#list + 1] = { id = id, name = name, low = tonumber(low), high = tonumber(high), default = tonumber(default) }
			list[id] = list[#list]
		end
	end
	file:close()
	if #list ~= 20 then fail("the renderer lists %d parameters, not 20", #list) end
	return list
end

local function readSettings(first)
	local settings = {}
	for i = first, #arg do
		local id, value = arg[i]:match("^(%w+)=(.+)$")
		settings[#settings + 1] = { id = id, value = tonumber(value) }
	end
	return settings
end

local function startEngine(device)
	AudioEngine:set_backend("None (Dummy)", "", "")
	AudioEngine:set_device_name(device)
	AudioEngine:set_buffer_size(512)
end

-- An LV2's parameters are properties (patch:writable), not control ports: Ardour makes one
-- automatable control per property, keyed by the property's URID.
local function lv2Properties(processor)
	local controls = {}
	local automatable = processor:to_automatable()
	for urid = 1, 2048 do
		local control = automatable:automation_control(Evoral.Parameter(PROPERTY_AUTOMATION, 0, urid), false)
		if not control:isnil() then
			local id = control:name():match(":(%w+)$")
			controls[#controls + 1] = { id = id, control = control }
			controls[id] = control
		end
	end
	return controls
end

-- The VST3 shows normalised values; every setting here is on a linear parameter.
local function normalised(parameter, value)
	return (value - parameter.low) / (parameter.high - parameter.low)
end

local function vst3Index(plugin, parameters)
	local index = {}
	for i = 0, plugin:parameter_count() - 1 do
		local label = plugin:parameter_label(i)
		for _, p in ipairs(parameters) do
			if p.name == label then index[p.id] = i end
		end
	end
	return index
end

local function setArmed(t, armed)
	t:rec_enable_control():set_value(armed and 1 or 0, PBD.GroupControlDisposition.NoGroup)
	waitFor("the record switch of " .. t:name(), 10, function() return (t:rec_enable_control():get_value() > 0.5) == armed end)
end

-- Rolls from FROM with the armed tracks recording until the playhead passes UNTIL; each
-- track in TAKES ends up with one region.
local function record(from, untilSample, takes)
	local sources = ARDOUR.TransportRequestSource.TRS_UI
	Session:request_locate(from, false, ARDOUR.LocateTransportDisposition.MustStop, sources)
	waitFor("the locate", 10, function() return Session:transport_sample() == from end)
	Session:maybe_enable_record(false)
	Session:request_roll(sources)
	waitFor("the transport to roll", 10, function() return Session:transport_rolling() end)
	waitFor("the recording", 30, function() return Session:transport_sample() >= untilSample end)
	if not Session:actively_recording() then fail("the transport rolled without recording") end
	Session:request_stop(false, false, sources)
	waitFor("the transport to stop", 10, function() return not Session:transport_rolling() end)

	local regions = {}
	for _, t in ipairs(takes) do
		setArmed(t, false)
		waitFor("the recorded region on " .. t:name(), 10, function() return t:playlist():region_list():size() == 1 end)
		for r in t:playlist():region_list():iter() do regions[t:name()] = r end
	end
	return regions
end

local function track(name)
	local t = Session:route_by_name(name)
	if t:isnil() then fail("no track %s", name) end
	return t:to_track()
end

local function create(lv2Uri, presetLabel)
	local parameters, settings = readParameters(), readSettings(6)

	startEngine("Pink Noise")
	if not create_session(sessionDir, "check", RATE) then fail("Ardour could not create a session") end
	-- Regions play back exactly as recorded: no fades at their ends.
	Session:cfg():set_use_region_fades(false)

	local vst3Id
	for info in ARDOUR.LuaAPI.list_plugins():iter() do
		if info.type == ARDOUR.PluginType.VST3 and info.name == "Velmora" then vst3Id = info.unique_id end
	end
	if not vst3Id then fail("Ardour lists no VST3 named Velmora") end

	local tracks = {}
	for _, entry in ipairs({ { "LV2", lv2Uri, ARDOUR.PluginType.LV2 }, { "VST3", vst3Id, ARDOUR.PluginType.VST3 },
	                        { "Automated", lv2Uri, ARDOUR.PluginType.LV2 }, { "Preset", lv2Uri, ARDOUR.PluginType.LV2 } }) do
		local t = Session:new_audio_track(2, 2, nil, 1, entry[1], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
		local processor = ARDOUR.LuaAPI.new_plugin(Session, entry[2], entry[3], "")
		if processor:isnil() then fail("Ardour could not instantiate %s", entry[2]) end
		if t:add_processor_by_index(processor, 0, nil, true) ~= 0 then fail("Ardour could not insert %s", entry[2]) end
		tracks[entry[1]] = { track = t, processor = processor }
	end

	-- What Ardour shows of each format's parameters.
	local properties = lv2Properties(tracks.LV2.processor)
	if #properties ~= #parameters then fail("Ardour shows %d LV2 properties, not %d", #properties, #parameters) end
	for i, p in ipairs(parameters) do
		local property = properties[i]
		local d = property.control:desc()
		if property.id ~= p.id or d.label ~= p.name or d.lower ~= p.low or d.upper ~= p.high or math.abs(d.normal - p.default) > 1e-4 then
			fail("LV2 property %d is %s \"%s\" %g..%g (default %g), not %s \"%s\" %g..%g (default %g)", i, property.id, d.label,
			     d.lower, d.upper, d.normal, p.id, p.name, p.low, p.high, p.default)
		end
		if property.control:alist():isnil() then fail("Ardour cannot automate the LV2 property %s", p.id) end
	end
	print(string.format("Ardour shows the LV2's %d parameters as automatable properties, e.g. \"%s\" %g..%g, value %g before any is set",
	                    #properties, properties[1].control:desc().label, properties[1].control:desc().lower,
	                    properties[1].control:desc().upper, properties[1].control:get_value()))

	local vst3 = tracks.VST3.processor:to_insert():plugin(0)
	local index = vst3Index(vst3, parameters)
	for i, p in ipairs(parameters) do
		if index[p.id] ~= i - 1 then fail("the VST3's parameter %d is not \"%s\" in Ardour", i - 1, p.name) end
	end
	print(string.format("Ardour shows the VST3's %d parameters in order (%d in all, the last \"%s\")", #parameters,
	                    vst3:parameter_count(), vst3:parameter_label(vst3:parameter_count() - 1)))

	-- The values, through Ardour.
	local automated = lv2Properties(tracks.Automated.processor)
	for _, s in ipairs(settings) do
		local p = parameters[s.id]
		if not p then fail("no parameter %s", s.id) end
		properties[s.id]:set_value(s.value, PBD.GroupControlDisposition.NoGroup)
		automated[s.id]:set_value(s.value, PBD.GroupControlDisposition.NoGroup)
		ARDOUR.LuaAPI.set_processor_param(tracks.VST3.processor, index[s.id], normalised(p, s.value))
	end

	-- A factory preset, from the list Ardour reads out of the LV2 bundle.
	local plugin = tracks.Preset.processor:to_insert():plugin(0)
	local count, unnamed = 0, 0
	for preset in plugin:get_info():get_presets(false):iter() do
		count = count + 1
		if preset.label == "" then unnamed = unnamed + 1 end
	end
	if count == 0 or unnamed > 0 then fail("Ardour lists %d LV2 presets, %d of them without a name", count, unnamed) end
	local preset = plugin:preset_by_label(presetLabel)
	if not preset or not preset.valid then fail("Ardour lists no LV2 preset \"%s\"", presetLabel) end
	if not plugin:load_preset(preset) then fail("Ardour could not load the LV2 preset \"%s\"", presetLabel) end
	print(string.format("Ardour lists %d LV2 presets, each with a name, and loaded \"%s\" (%s)", count, preset.label, preset.uri))

	-- Roll: record half a second in, on the three players at once.
	local takes = {}
	for _, name in ipairs(PLAYERS) do
		local t = tracks[name].track
		t:input():audio(0):connect("system:capture_1")
		t:input():audio(1):connect("system:capture_2")
		setArmed(t, true)
		takes[#takes + 1] = t
	end
	local regions = record(RECORD_AT, RECORD_AT + RECORD_FOR, takes)
	for _, name in ipairs(PLAYERS) do
		-- From here on the plug-ins hear only what is on disk.
		tracks[name].track:input():disconnect_all(nil)
		local region = regions[name]
		if region:start():samples() ~= 0 or region:position():samples() ~= RECORD_AT then
			fail("the region on %s starts at %d, %d samples into its files", name, region:position():samples(), region:start():samples())
		end
		print(string.format("recorded\t%s\t%d\t%d", name, region:position():samples(), region:length():samples()))
	end

	if Session:save_state("", false, false, false, false, false) ~= 0 then fail("Ardour could not save the session") end
end

local function reopen()
	local parameters, settings = readParameters(), readSettings(4)

	startEngine("Silence")
	if not load_session(sessionDir, "check") then fail("Ardour could not reopen the session") end
	for _, name in ipairs({ "LV2", "VST3", "Automated", "Preset" }) do setArmed(track(name), false) end

	-- Ardour keeps the VST3's values itself; the LV2's are in the plug-in's state only, and
	-- what Ardour shows of them is printed for the record.
	local vst3 = track("VST3"):nth_plugin(0)
	local index = vst3Index(vst3:to_insert():plugin(0), parameters)
	for _, s in ipairs(settings) do
		local value = ARDOUR.LuaAPI.get_processor_param(vst3, index[s.id], true)
		if math.abs(value - normalised(parameters[s.id], s.value)) > 1e-6 then
			fail("after reopening, the VST3's %s is %g in Ardour, not %g", s.id, value, normalised(parameters[s.id], s.value))
		end
	end
	local shown = {}
	local properties = lv2Properties(track("LV2"):nth_plugin(0))
	for _, s in ipairs(settings) do shown[#shown + 1] = string.format("%s=%g", s.id, properties[s.id]:get_value()) end
	print("after reopening, Ardour shows the LV2's properties as " .. table.concat(shown, " "))

	-- Automation of an LV2 property: Mix from 0 to 100 over the first second.
	local mix = lv2Properties(track("Automated"):nth_plugin(0)).Mix
	local list = mix:alist()
	list:add(Temporal.timepos_t(0), 0, false, true)
	list:add(Temporal.timepos_t(AUTOMATION_END), 100, false, true)
	mix:set_automation_state(ARDOUR.AutoState.Play)

	-- Each player feeds a recording track of its own, and nothing else.
	local captures = {}
	for _, name in ipairs(PLAYERS) do
		local player = track(name)
		local capture = Session:new_audio_track(2, 2, nil, 1, name .. "Out", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
		player:output():disconnect_all(nil)
		capture:input():disconnect_all(nil)
		for c = 0, 1 do
			if capture:input():audio(c):connect(player:output():audio(c):name()) ~= 0 then fail("could not connect %s to %s", name, capture:name()) end
		end
		setArmed(capture, true)
		captures[#captures + 1] = capture
	end
	local regions = record(0, PLAY_FOR, captures)
	for _, capture in ipairs(captures) do
		print(string.format("captured\t%s\t%d", capture:name(), regions[capture:name()]:length():samples()))
	end
end

if phase == "create" then
	create(arg[4], arg[5])
elseif phase == "reopen" then
	reopen()
else
	fail("usage: session.lua create|reopen SESSION PARAMETERS ...")
end
print("done")
