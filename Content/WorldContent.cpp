/*
 * Builds the coin, fans, juggled objects and worlds out of simple meshes and registers them as
 * templates under fixed names. RegisterWorldTemplates drives it: the coin comes first, then for
 * each table row its fans, its objects and its world, whose pools are given that coin and those
 * fans, so they have to exist before it. Colours come mostly from the row's palette. Node adds a
 * child and State fills in a clip; tracks name the child they move, so a child and its tracks must
 * be renamed together. WorldTemplateNames repeats the same loops without building.
 */
#include "Content/WorldContent.h"

#include <string>
#include <vector>

#include "Content/ClipBuilder.h"
#include "Content/Meshes.h"
#include "Content/Worlds.h"
#include "Engine/Animator.h"
#include "Engine/MeshRenderer.h"
#include "Engine/ObjectPool.h"
#include "Engine/ParticleSystem.h"
#include "Engine/SplinePath.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/Coin.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Gameplay/Hat.h"
#include "Scripts/Gameplay/RandomRotator.h"
#include "Scripts/Gameplay/Road.h"
#include "Scripts/Gameplay/World.h"

// Layout: the performer stands near the origin facing -z, where the camera is; the road scrolls
// toward -z; fans ride in on the +x side, so their coins fly toward decreasing x into the hat.
// A segment's ground reaches from 16 units behind its node to 14 ahead: with recycling at -20 the
// road always starts behind z = -6 and reaches past z = 24.

namespace {

using ClipBuilder::AtEnd;
using ClipBuilder::OnTrigger;
using ClipBuilder::Track;
using ClipBuilder::WhileBool;
using Meshes::Box;
using Meshes::Cone;
using Meshes::Cylinder;
using Meshes::Sphere;
using Meshes::Torus;

// Position and angles are local to the parent. Without a mesh the node gets no renderer and serves
// as a pivot, a marker or a group.
GameObject* Node(GameObject* parent, const std::string& name, Vec3 position = {}, MeshRef mesh = nullptr,
                 Vec3 euler = {}) {
    GameObject* o = parent->scene().CreateObject(name, parent);
    o->SetLocalPosition(position);
    o->SetLocalEulerAngles(euler);
    if (mesh) o->AddComponent<MeshRenderer>()->mesh = std::move(mesh);
    return o;
}

AnimState State(std::string name, float length, bool loop, std::vector<AnimTrack> tracks = {}) {
    AnimState s;
    // The name is copied here before the next line moves it into the clip; swapped, the state
    // would be left without its name.
    s.name = name;
    s.clip.name = std::move(name);
    s.clip.length = length;
    s.clip.loop = loop;
    s.clip.tracks = std::move(tracks);
    return s;
}

constexpr auto kPos = AnimTrack::Property::Position;
constexpr auto kRot = AnimTrack::Property::EulerAngles;
constexpr auto kScale = AnimTrack::Property::Scale;

// ---- coin ----

std::string FanName(int world, int k) { return "Fan" + std::to_string(world) + "_" + std::to_string(k); }
std::string ObjectName(int world, int i) { return "Obj" + std::to_string(world) + "_" + std::to_string(i); }
const char* kCoinName = "Coin";

GameObject* BuildCoin(Scene& store) {
    GameObject* coin = store.CreateObject(kCoinName);
    coin->AddComponent<Coin>();
    coin->AddComponent<RandomRotator>()->tumble = 9;
    Node(coin, "Face", {0, -0.02f, 0}, Cylinder("coin", 0.14f, 0.04f, 10, Color::Hex(0xffd166), Color::Hex(0xffe29a)),
         {90, 0, 0});
    return coin;
}

// ---- fans ----

// A throw: the arm winds up and back, swings forward, lets go at 0.45 s and follows through.
std::vector<AnimState> FanController() {
    // The arm is held at the 70 degrees BuildFan gives it. The head bobs by 0.05 and is back at
    // 1.5 by 1.2 s, so the loop closes without a jump.
    AnimState idle = State("idle", 1.2f, true,
                           {Track("Arm_R", kRot, {{0, {70, 0, 0}}}),
                            Track("Head", kPos, {{0, {0, 1.5f, 0}}, {0.6f, {0, 1.55f, 0}}, {1.2f, {0, 1.5f, 0}}})});
    idle.transitions.push_back(OnTrigger("throw", "play"));
    AnimState throwing = State(
        "throw", 0.7f, false,
        {Track("Arm_R", kRot, {{0, {70, 0, 0}}, {0.3f, {-130, 0, 0}}, {0.45f, {-40, 0, 0}}, {0.7f, {60, 0, 0}}})});
    // This time repeats the 0.45 s key of the arm track above, where the arm is at -40 degrees.
    // Retiming the throw means changing both, or the coin leaves at the wrong point of the swing.
    throwing.clip.events.push_back({0.45f, "ThrowCallback"});
    throwing.transitions.push_back(AtEnd("idle"));
    return {idle, throwing};
}

GameObject* BuildFan(Scene& store, int world, int k) {
    const WorldPalette& p = WorldRowOf(world).palette;
    // The palette has four fan colours, so k must stay within 0 to 3.
    const Color body = p.fans[k];
    GameObject* fan = store.CreateObject(FanName(world, k));
    fan->AddComponent<Fan>();

    // The parts that never move apart are welded into a few meshes, so a crowd of fans stays a
    // handful of components apiece.
    const std::string tag = "fan" + std::to_string(world) + "_" + std::to_string(k);
    // Legs and left arm sit in the root's own mesh because no track moves them. The head and right
    // arm need nodes of their own below, since FanController animates them by name.
    fan->AddComponent<MeshRenderer>()->mesh =
        Meshes::Merge(tag + " figure", {{Box("fan legs", {0.36f, 0.6f, 0.26f}, p.trousers), {0, 0.3f, 0}, {}},
                                        {Box("fan arm", {0.1f, 0.5f, 0.1f}, body), {-0.3f, 0.95f, 0}, {}}});
    // Four silhouettes: square, round, robed and stout.
    switch (k) {
        case 0: Node(fan, "Body", {0, 0.95f, 0}, Box("fan body square", {0.5f, 0.7f, 0.32f}, body)); break;
        case 1: Node(fan, "Body", {0, 0.6f, 0}, Cylinder("fan body round", 0.26f, 0.72f, 8, body)); break;
        case 2: Node(fan, "Body", {0, 0.2f, 0}, Cone("fan body robe", 0.42f, 1.2f, 8, body)); break;
        default: Node(fan, "Body", {0, 0.95f, 0}, Sphere("fan body stout", 0.38f, 5, 8, body)); break;
    }

    // The bare head is the first part in every case; fan 1 adds nothing to it and goes without a
    // hat.
    std::vector<Meshes::Part> head{{Sphere("fan head", 0.19f, 4, 7, p.skin), {}, {}}};
    switch (k) {
        case 0: head.push_back({Cylinder("fan cap", 0.2f, 0.1f, 8, p.accent), {0, 0.12f, 0}, {}}); break;
        case 2: head.push_back({Cone("fan pointed hat", 0.2f, 0.35f, 6, p.decor), {0, 0.12f, 0}, {}}); break;
        case 3: head.push_back({Box("fan boxy hat", {0.3f, 0.14f, 0.3f}, p.hat), {0, 0.2f, 0}, {}}); break;
        default: break;
    }
    // The height has to agree with the 1.5 in FanController's head tracks, which set the whole
    // position and not an offset from this one.
    Node(fan, "Head", {0, 1.5f, 0}, Meshes::Merge(tag + " head", head));

    // The arm points along +z, which the world turns toward the hat; the hand is where the coin leaves.
    GameObject* arm = Node(fan, "Arm_R", {0.3f, 1.22f, 0},
                           Meshes::Merge(tag + " arm", {{Box("fan arm", {0.1f, 0.1f, 0.44f}, body), {0, 0, 0.22f}, {}},
                                                        {Sphere("fan hand", 0.07f, 3, 6, p.skin), {0, 0, 0.48f}, {}}}),
                           {70, 0, 0});
    // At the centre of the hand sphere, and a child of the arm, so it follows the swing and gives
    // the hand's place at the moment of the throw.
    Node(arm, "Hand_Right_jnt", {0, 0, 0.48f});

    fan->AddComponent<Animator>()->states = FanController();
    return fan;
}

// ---- juggled objects ----

GameObject* BuildObject(Scene& store, int world, int i) {
    // The palette has ten object colours, matching kObjectsPerWorld, so i runs from 0 to 9.
    const Color c = WorldRowOf(world).palette.objects[i];
    // Halfway from the colour to white: a channel of 0.2 becomes 0.6, and 1 stays 1. Handles and
    // bands use it to stand out from the main colour.
    const Color light = Color(c.r * 0.5f + 0.5f, c.g * 0.5f + 0.5f, c.b * 0.5f + 0.5f);
    GameObject* o = store.CreateObject(ObjectName(world, i));
    // Each world deals the shapes out in its own order.
    const int kind = (i + world * 3) % 6;
    float tumble = 6;
    // Ten objects share six kinds, so some shapes come twice in a world, in different colours. In
    // world 0, object 9 gives 9 % 6 = 3, a second cube after object 3; in world 1, object 0 gives
    // (0 + 3) % 6 = 3 and the cube comes first.
    switch (kind) {
        case 0: Node(o, "Ball", {}, Sphere("ball", 0.12f, 4, 6, c)); break;
        case 1:  // a club: handle and head
            Node(o, "Handle", {0, -0.2f, 0}, Cylinder("club handle", 0.03f, 0.25f, 6, light));
            Node(o, "Head", {0, 0.1f, 0}, Sphere("club head", 0.08f, 4, 6, c));
            tumble = 9;
            break;
        case 2:
            Node(o, "Ring", {}, Torus("ring", 0.14f, 0.03f, 10, 4, c));
            tumble = 4;
            break;
        case 3: Node(o, "Cube", {}, Box("cube", {0.18f, 0.18f, 0.18f}, c)); break;
        case 4:
            Node(o, "Pin", {0, -0.15f, 0}, Cone("pin", 0.09f, 0.32f, 7, c));
            tumble = 8;
            break;
        default:  // a striped ball
            Node(o, "Ball", {}, Sphere("big ball", 0.14f, 5, 8, c));
            Node(o, "Band", {}, Torus("band", 0.14f, 0.02f, 10, 3, light));
            break;
    }
    o->AddComponent<RandomRotator>()->tumble = tumble;
    return o;
}

// ---- world ----

void BuildRoadSegment(GameObject* road, const WorldPalette& p, StreetKind street) {
    const float len = WorldLayout::kSegmentLength;
    const float mid = -1;  // the ground covers local z from -16 to 14
    // The ground is 12 wide around x = 1.5, so it runs from -4.5 to 7.5. The curbs are 0.6 wide
    // around -4.8 and 7.8 and meet those edges exactly; changing one width means moving the curbs
    // too. Its top lies at y = 0, the level the figures stand on.
    Node(road, "Ground", {1.5f, -0.05f, mid}, Box("road", {12, 0.1f, len}, p.road));
    Node(road, "CurbLeft", {-4.8f, 0.1f, mid}, Box("curb", {0.6f, 0.3f, len}, p.curb));
    Node(road, "CurbRight", {7.8f, 0.1f, mid}, Box("curb", {0.6f, 0.3f, len}, p.curb));
    // Stripes fall at z = -14, -8, -2, 4 and 10. Five steps of 6 make the segment length of 30, so
    // the next segment's first stripe, at -14 + 30 = 16, keeps the same spacing across the seam.
    for (int i = 0; i < 5; ++i)
        Node(road, "Stripe" + std::to_string(i), {0.9f, 0.005f, -14 + 6.f * i},
             Box("stripe", {0.15f, 0.02f, 2.4f}, p.stripe));
    for (int i = 0; i < 3; ++i) {
        // Posts stand at -12, -2 and 8; the next segment's first is at 18, again 10 further on, so
        // the row runs on evenly.
        const float z = -12 + 10.f * i;
        GameObject* post = Node(road, "Decor" + std::to_string(i), {8.6f, 0, z});
        // There is no default: a new street kind needs a case here, or its posts stay empty nodes.
        switch (street) {
            case StreetKind::Town:  // street lamps
                Node(post, "Pole", {}, Cylinder("lamp pole", 0.06f, 3, 6, p.decor));
                Node(post, "Lamp", {0, 3.1f, 0}, Sphere("lamp", 0.2f, 3, 6, Color::Hex(0xffe8a3)));
                break;
            case StreetKind::Harbour:  // bollards and the water beyond
                Node(post, "Bollard", {}, Cylinder("bollard", 0.22f, 0.6f, 8, p.decor, p.curb));
                // As long as the posts are apart, so the three pieces join into one strip of water
                // that also meets the next segment's.
                Node(post, "Water", {3, -0.2f, 0}, Box("water", {5, 0.05f, 10}, p.accent));
                break;
            case StreetKind::Neon:  // neon bars
                Node(post, "Pole", {}, Box("neon pole", {0.1f, 2.5f, 0.1f}, p.curb));
                Node(post, "Neon", {0, 2.5f, 0}, Box("neon bar", {0.12f, 0.12f, 2.2f}, i % 2 ? p.accent : p.stripe));
                break;
        }
    }
}

// The Hat and its Animator sit on the outer node, while the clips move the inner HatMesh. Things
// that should hop with the hat belong under HatMesh, things that should stay put beside it.
Hat* BuildHat(GameObject* world, const WorldPalette& p) {
    GameObject* node = Node(world, "Hat", {-0.45f, 0, -0.35f});
    GameObject* shape = Node(node, "HatMesh");
    Node(shape, "Brim", {}, Cylinder("hat brim", 0.32f, 0.03f, 10, p.hat));
    Node(shape, "Crown", {0, 0.03f, 0}, Cylinder("hat crown", 0.19f, 0.26f, 10, p.hat, p.hat));
    Node(shape, "Band", {0, 0.05f, 0}, Cylinder("hat band", 0.195f, 0.05f, 10, p.hatBand));
    // Kept out of HatMesh on purpose of position: it stays at one height while the hat hops, so a
    // coin's target does not move with the animation.
    Node(node, "TargetHat", {0, 0.2f, 0});

    const Vec3 up{0, 0, 0};
    // Single keys hold the mesh at its rest position and angle, which clears whatever tilt or
    // height the other states left.
    AnimState idle = State("idle", 1, true, {Track("HatMesh", kPos, {{0, up}}), Track("HatMesh", kRot, {{0, {}}})});
    idle.transitions.push_back(WhileBool("run", "run", true));
    idle.transitions.push_back(OnTrigger("play", "play"));
    // A hop with a wobble.
    AnimState play = State("play", 0.6f, false,
                           {Track("HatMesh", kPos, {{0, up}, {0.25f, {0, 0.25f, 0}}, {0.6f, up}}),
                            Track("HatMesh", kRot, {{0, {}}, {0.2f, {0, 0, 15}}, {0.4f, {0, 0, -15}}, {0.6f, {}}})});
    // This is the state's one way out, so a hop that has begun is played to its end and a run
    // starts from idle afterwards.
    play.transitions.push_back(AtEnd("idle"));
    // A quick jig while the player hurries.
    AnimState run = State("run", 0.3f, true,
                          {Track("HatMesh", kPos, {{0, up}, {0.15f, {0, 0.08f, 0}}, {0.3f, up}}),
                           Track("HatMesh", kScale, {{0, {1, 1, 1}}, {0.15f, {1.1f, 0.9f, 1.1f}}, {0.3f, {1, 1, 1}}})});
    // The opposite of idle's condition on the same flag, so the two states cannot send the hat
    // back and forth while the flag holds still.
    run.transitions.push_back(WhileBool("idle", "run", false));

    Animator* animator = node->AddComponent<Animator>();
    animator->states = {idle, play, run};
    Hat* hat = node->AddComponent<Hat>();
    hat->HatAnimator = animator;
    return hat;
}

// Gives both hands the same pair of states. The toss swings to -40 degrees in 0.12 s and returns
// more slowly by 0.3 s; it starts and ends at the idle angle, so neither change of state shows a
// jump.
Animator* HandAnimator(GameObject* hand) {
    AnimState idle = State("idle", 1, true, {Track("", kRot, {{0, {}}})});
    idle.transitions.push_back(OnTrigger("play", "play"));
    AnimState toss = State("play", 0.3f, false, {Track("", kRot, {{0, {}}, {0.12f, {-40, 0, 0}}, {0.3f, {}}})});
    toss.transitions.push_back(AtEnd("idle"));
    Animator* a = hand->AddComponent<Animator>();
    a->states = {idle, toss};
    return a;
}

// Builds the performer and hands Character the parts it drives: legs, hands, juggling path, speed
// effects and, on a neon street, the cycle. What belongs to the body hangs under Rider, so one
// offset lifts it all together.
Character* BuildCharacter(GameObject* world, const WorldPalette& p, StreetKind street) {
    GameObject* node = Node(world, "Character", {-1.6f, 0, 0.2f});
    Character* character = node->AddComponent<Character>();
    // On a neon street the performer rides a unicycle, so everything above the wheel sits higher.
    const bool unicycle = street == StreetKind::Neon;
    GameObject* rider = Node(node, "Rider", {0, unicycle ? 0.55f : 0.f, 0});

    Node(rider, "Torso", {0, 1.15f, 0}, Box("performer torso", {0.5f, 0.7f, 0.3f}, p.torso));
    GameObject* head = Node(rider, "Head", {0, 1.72f, 0}, Sphere("performer head", 0.2f, 4, 8, p.skin));
    Node(head, "Brim", {0, 0.12f, 0}, Cylinder("performer brim", 0.26f, 0.03f, 10, p.hat));
    Node(head, "Top", {0, 0.15f, 0}, Cylinder("performer top hat", 0.16f, 0.3f, 10, p.hat));

    GameObject* legs = Node(rider, "Legs", {0, 0.8f, 0});
    for (const char* side : {"LegL", "LegR"}) {
        // The fourth letter of the name picks the side. The names are also what the walk tracks
        // below refer to. The pivot is at the hip and the shin, 0.8 long, hangs 0.4 below it, so
        // the leg turns about its top and the foot reaches the rider's base.
        GameObject* pivot = Node(legs, side, {side[3] == 'L' ? -0.13f : 0.13f, 0, 0});
        Node(pivot, "Shin", {0, -0.4f, 0}, Box("performer leg", {0.15f, 0.8f, 0.15f}, p.trousers));
    }
    // The legs mirror each other: at 0.2 s one is at 25 degrees and the other at -25, and at 0.6 s
    // they have changed over. Both end at the angle they began with, so the loop has no seam.
    AnimState walk = State("walk", 0.8f, true,
                           {Track("LegL", kRot, {{0, {}}, {0.2f, {25, 0, 0}}, {0.6f, {-25, 0, 0}}, {0.8f, {}}}),
                            Track("LegR", kRot, {{0, {}}, {0.2f, {-25, 0, 0}}, {0.6f, {25, 0, 0}}, {0.8f, {}}})});
    Animator* legsAnimator = legs->AddComponent<Animator>();
    legsAnimator->states = {walk};
    character->Legs = legsAnimator;

    // The node stands at shoulder height and the arm hangs below it as a child, so turning the
    // node swings the arm from the shoulder.
    GameObject* left = Node(rider, "LeftHand", {-0.3f, 1.4f, 0});
    Node(left, "Arm", {0, -0.22f, -0.1f}, Box("performer arm", {0.1f, 0.48f, 0.1f}, p.torso), {-30, 0, 0});
    GameObject* right = Node(rider, "RightHand", {0.3f, 1.4f, 0});
    Node(right, "Arm", {0, -0.22f, -0.1f}, Box("performer arm", {0.1f, 0.48f, 0.1f}, p.torso), {-30, 0, 0});
    character->LeftHand = HandAnimator(left);
    character->RightHand = HandAnimator(right);

    // The juggling loop in front of the performer: 0 and 4 at the hands, 3 at the top, and back
    // from the left hand to the right one underneath.
    GameObject* pathNode = Node(rider, "JugglePath");
    SplinePath* path = pathNode->AddComponent<SplinePath>();
    path->closed = true;
    const float z = -0.45f;
    const Vec3 points[5] = {{0.32f, 1.0f, z}, {0.4f, 1.3f, z}, {0.22f, 1.5f, z}, {-0.05f, 1.55f, z}, {-0.32f, 1.0f, z}};
    // The points have to be in place before PathLength is called below, and their order is the
    // order of the loop.
    for (int i = 0; i < 5; ++i) Node(pathNode, "Point" + std::to_string(i), points[i]);
    path->PathLength();  // the table made once here, for every copy of the world
    character->Spline = path;

    // The eighth letter picks the side, as with the legs.
    for (const char* side : {"SpeedFxL", "SpeedFxR"}) {
        GameObject* fx = Node(rider, side, {side[7] == 'L' ? -0.15f : 0.15f, 0.05f, 0.25f});
        ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->playOnAwake = true;
        // The system plays from the start but with emission off; it has to be switched on through
        // the SpeedEffect list. At 30 a second living 0.5 s, about 15 particles are alive at once,
        // well under the cap of 32.
        ps->emission.enabled = false;
        ps->rate = 30;
        ps->lifetime = 0.5f;
        ps->speed = 1.2f;
        ps->gravity = 0;
        ps->size = 0.08f;
        ps->maxParticles = 32;
        ps->startColor = Color(p.stripe.r, p.stripe.g, p.stripe.b, 0.9f);
        // The start colour with no opacity, so particles fade out without changing hue.
        ps->endColor = Color(p.stripe.r, p.stripe.g, p.stripe.b, 0);
        character->SpeedEffect.push_back(ps);
    }

    if (unicycle) {
        // A child of the character and not of Rider, so it stays on the ground while the rider is
        // raised.
        GameObject* cycle = Node(node, "Venichle");
        // The tire's radius of 0.3 plus its thickness of 0.05 gives 0.35, so at this height the
        // wheel just touches the road.
        GameObject* wheel = Node(cycle, "Wheel", {0, 0.35f, 0});
        Node(wheel, "Tire", {}, Torus("unicycle tire", 0.3f, 0.05f, 12, 4, p.accent), {0, 90, 0});
        Node(wheel, "Spoke", {}, Box("unicycle spoke", {0.04f, 0.58f, 0.04f}, p.stripe));
        Node(cycle, "Post", {0, 0.35f, 0}, Cylinder("unicycle post", 0.03f, 0.55f, 6, p.curb));
        // A full turn a second about x. At 360 degrees the wheel looks as it does at 0, so the
        // loop repeats smoothly.
        AnimState roll =
            State("roll", 1, true, {Track("Wheel", kRot, {{0, {}}, {0.5f, {180, 0, 0}}, {1, {360, 0, 0}}})});
        Animator* a = cycle->AddComponent<Animator>();
        a->states = {roll};
        character->Venichle = a;
    }
    return character;
}

GameObject* BuildWorld(Scene& store, int w, GameObject* coin, const std::vector<GameObject*>& fanTemplates) {
    const WorldRow& content = WorldRowOf(w);
    const WorldPalette& p = content.palette;
    GameObject* root = store.CreateObject(WorldTemplateName(w));
    World* world = root->AddComponent<World>();

    GameObject* road = Node(root, "Road");
    world->Road = road->AddComponent<Road>();
    BuildRoadSegment(road, p, content.street);
    // One segment length ahead: a segment placed here has ground from 30 - 16 = 14, just where the
    // first one ends at 14. Another offset would leave a gap or an overlap.
    world->RoadSpawn = Node(root, "RoadSpawn", {0, 0, WorldLayout::kSegmentLength});

    // The row: five spots across the road, all beside the hat on the +x side.
    GameObject* row = Node(root, "GameFansSpots");
    // The spots run from x = 1.6 to 1.6 + 1.1 * 4 = 6, which keeps the last one inside the
    // ground's edge at 7.5.
    for (int i = 0; i < 5; ++i)
        world->GameFansSpots.push_back(
            Node(row, "Spot" + std::to_string(i), {1.6f + 1.1f * i, 0, WorldLayout::kSpotRowZ}));
    GameObject* init = Node(root, "InitFansSpots");
    // These lie between z = 3 and 10, nearer the performer than the row at 14.
    const Vec3 initSpots[4] = {{2.2f, 0, 3}, {4.4f, 0, 5}, {3.3f, 0, 8}, {5.5f, 0, 10}};
    for (int i = 0; i < 4; ++i) world->InitFansSpots.push_back(Node(init, "Init" + std::to_string(i), initSpots[i]));
    world->CreateFanSpots = Node(root, "CreateFanSpots", {3.3f, 0, 6});

    world->Hat = BuildHat(root, p);
    world->Character = BuildCharacter(root, p, content.street);

    GameObject* coins = Node(root, "CoinsPool");
    ObjectPool* coinPool = coins->AddComponent<ObjectPool>();
    coinPool->prewarm.push_back({coin, WorldLayout::kCoinsPrewarm});
    world->CoinsPool = coinPool;

    GameObject* fans = Node(root, "FansPool");
    ObjectPool* fanPool = fans->AddComponent<ObjectPool>();
    // The count is per template, so the pool starts with the product of the two: 4 * 80 = 320 fans
    // in the first world and 3 * 110 = 330 in the third.
    for (GameObject* fan : fanTemplates) fanPool->prewarm.push_back({fan, content.fansPrewarm});
    world->FansPool = fanPool;
    return root;
}

}  // namespace

// Has to follow RegisterWorldTemplates: a template added there needs its name here. With the
// present rows it gives the coin, then 15, 15 and 14 names for the three worlds, 45 in all.
std::vector<std::string> WorldTemplateNames() {
    std::vector<std::string> names = {kCoinName};
    for (int w = 0; w < static_cast<int>(WorldRows().size()); ++w) {
        for (int k = 0; k < WorldRowOf(w).fanTemplates; ++k) names.push_back(FanName(w, k));
        for (int i = 0; i < WorldLayout::kObjectsPerWorld; ++i) names.push_back(ObjectName(w, i));
        names.push_back(WorldTemplateName(w));
    }
    return names;
}

// Each template is registered under its object's own name, which comes from the same helpers
// WorldTemplateNames uses, so the two agree.
void RegisterWorldTemplates(App& app) {
    Scene& store = app.templates();
    GameObject* coin = BuildCoin(store);
    app.RegisterTemplate(coin->name(), coin);
    for (int w = 0; w < static_cast<int>(WorldRows().size()); ++w) {
        std::vector<GameObject*> fans;
        for (int k = 0; k < WorldRowOf(w).fanTemplates; ++k) {
            fans.push_back(BuildFan(store, w, k));
            app.RegisterTemplate(fans.back()->name(), fans.back());
        }
        // Juggled objects are registered but not handed to BuildWorld, unlike the fans; they are
        // reached by name.
        for (int i = 0; i < WorldLayout::kObjectsPerWorld; ++i) {
            GameObject* o = BuildObject(store, w, i);
            app.RegisterTemplate(o->name(), o);
        }
        GameObject* world = BuildWorld(store, w, coin, fans);
        app.RegisterTemplate(world->name(), world);
    }
}
