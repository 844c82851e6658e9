# Level 1 of Inkway played by Godot 3.2 headless, the baseline of bench/godot/run.
#
# Reads the level the run script exported from the game's own templates (the path in INKWAY_LEVEL_JSON): the
# static boxes (ground, wall), the drawable backdrop and finish flag, the car and the stroke's points. Then, one
# idle frame each (the run passes --fixed-fps 60, so frames are 1/60 s of game time and physics steps at 50 Hz as
# in Inkway): the finger goes down on the first point and moves one point a frame; in the physics step that follows
# each point is cast onto the drawable layer and, at least min_distance from the last block, a block (a box shape)
# is added to the stroke, one kinematic rigid body made of its blocks' box shapes (one compound); the frame after
# the last point the finger lifts: the stroke becomes a rigid body that falls and the car (a VehicleBody with four
# ray-cast wheels) drives. After the given number of frames the tree quits and prints what happened.
extends Spatial

const SOLID := 1          # ground, walls
const STROKE := 2
const CAR := 4
const DRAWABLE := 8       # what a finger's ray may lay a block on: the backdrop and the flag

var level := {}
var frame := 0
var steps := 0
var points := []          # the stroke's points on the plane, one a frame
var pending := []         # pointer positions not yet seen by a physics step
var pressed := false
var released := false
var stroke: RigidBody
var blocks := 0
var last_block := Vector3()
var car: VehicleBody
var max_speed := 5.0
var won_at := -1


func _ready() -> void:
	var path := OS.get_environment("INKWAY_LEVEL_JSON")
	var f := File.new()
	if path == "" or f.open(path, File.READ) != OK:
		printerr("main.gd: INKWAY_LEVEL_JSON does not name a readable level file: ", path)
		get_tree().quit(1)
		return
	var parsed := JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK:
		printerr("main.gd: ", path, ": ", parsed.error_string)
		get_tree().quit(1)
		return
	level = parsed.result
	for box in level["statics"]:
		_add_static(box)
	_add_car(level["car"])
	points = level["stroke"]["points"]
	stroke = RigidBody.new()
	stroke.mode = RigidBody.MODE_KINEMATIC
	stroke.mass = level["stroke"]["mass"]
	stroke.angular_damp = level["stroke"]["angular_damping"]
	stroke.collision_layer = STROKE
	stroke.collision_mask = SOLID | STROKE | CAR
	add_child(stroke)


func _v3(a) -> Vector3:
	return Vector3(a[0], a[1], a[2])


func _box(size: Vector3, at: Vector3) -> CollisionShape:
	var shape := BoxShape.new()
	shape.extents = size * 0.5
	var cs := CollisionShape.new()
	cs.shape = shape
	cs.translation = at
	return cs


func _add_static(box: Dictionary) -> void:
	var body: CollisionObject
	if box["trigger"]:
		var area := Area.new()
		area.connect("body_entered", self, "_on_flag")
		area.collision_mask = CAR
		body = area
	else:
		body = StaticBody.new()
		body.collision_mask = 0
	body.collision_layer = DRAWABLE if box["drawable"] else SOLID
	if box["drawable"] and box["trigger"]:
		body.collision_layer = DRAWABLE
	body.translation = _v3(box["position"])
	body.add_child(_box(_v3(box["size"]), _v3(box["center"])))
	add_child(body)


func _add_car(c: Dictionary) -> void:
	car = VehicleBody.new()
	car.mass = c["mass"]
	car.angular_damp = c["angular_damping"]
	car.collision_layer = CAR
	car.collision_mask = SOLID | STROKE
	car.translation = _v3(c["position"])
	car.rotation_degrees = Vector3(0, 90, 0)   # the car's forward (+z) along the level (+x)
	car.add_child(_box(_v3(c["size"]), Vector3()))
	max_speed = c["max_speed"]
	for w in c["wheels"]:
		var wheel := VehicleWheel.new()
		wheel.translation = _v3(w["position"])
		wheel.wheel_radius = w["radius"]
		wheel.suspension_travel = w["suspension_distance"]
		wheel.wheel_rest_length = w["suspension_distance"]
		# Inkway's springs are in N/m for the whole car; Godot's are per unit of chassis mass.
		wheel.suspension_stiffness = w["spring"] / c["mass"]
		wheel.damping_compression = w["damper"] / c["mass"]
		wheel.damping_relaxation = w["damper"] / c["mass"]
		wheel.suspension_max_force = w["max_suspension_force"]
		wheel.wheel_friction_slip = w["forward_friction"]
		wheel.wheel_roll_influence = w["roll_influence"]
		wheel.use_as_traction = true
		car.add_child(wheel)
	add_child(car)


func _on_flag(body: Node) -> void:
	if body == car and won_at < 0:
		won_at = frame


func _process(_delta: float) -> void:
	frame += 1
	var i := frame - 1
	if i < points.size():
		pressed = true
		pending.append(points[i])
	elif pressed and not released:
		released = true
	if frame >= int(level["frames"]):
		print("godot-side: frames ", frame, ", physics steps ", steps, ", blocks ", blocks, ", stroke at ",
				stroke.translation, ", car at ", car.translation, ", flag reached at frame ", won_at,
				", stroke asleep ", stroke.sleeping)
		get_tree().quit()


func _physics_process(_delta: float) -> void:
	steps += 1
	if not pending.empty():
		var space := get_world().direct_space_state
		var z: float = level["stroke"]["plane_z"]
		for p in pending:
			var hit := space.intersect_ray(Vector3(p[0], p[1], z - 20), Vector3(p[0], p[1], z + 20), [],
					DRAWABLE, true, true)
			if hit.empty():
				continue
			var at := Vector3(p[0], p[1], z)
			if blocks > 0 and at.distance_to(last_block) < level["stroke"]["min_distance"]:
				continue
			if blocks == 0:
				stroke.translation = at   # the body's origin (Godot 3's centre of mass) at the first block
			var cs := _box(_v3(level["stroke"]["block"]), at - stroke.translation)
			if blocks > 0:
				var d := at - last_block
				cs.rotation = Vector3(0, 0, atan2(d.y, d.x))
			stroke.add_child(cs)
			last_block = at
			blocks += 1
		pending.clear()
	if released and stroke.mode != RigidBody.MODE_RIGID:
		# Godot 3 keeps a body's centre of mass at its origin: move the origin to the middle of the blocks, as a
		# compound's centre of mass, before the stroke falls.
		var middle := Vector3()
		for cs in stroke.get_children():
			middle += cs.translation
		middle /= max(1, stroke.get_child_count())
		for cs in stroke.get_children():
			cs.translation -= middle
		stroke.translation += middle
		stroke.mode = RigidBody.MODE_RIGID
	if released:
		var speed := car.linear_velocity.length()
		car.engine_force = 400.0 if speed < max_speed else 0.0
